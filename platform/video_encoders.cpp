// Video files through libavformat, libavcodec, libswscale and libswresample: the encoder library
// that VideoFileWriter::create loads (or that a program links in directly).
#include "platform/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// x264's speed preset and constant quality: fast enough to keep up with the drawing, and no
// visible loss on the stage's smooth shading.
constexpr const char* kPreset = "veryfast";
constexpr const char* kQuality = "20";
// Bits per second for both channels together: 160000 is 20000 bytes a second, about 1.2 MB a
// minute.
constexpr int64_t kSoundBitRate = 160000;

// RAII owners of FFmpeg's C handles.
struct CodecContextFree {
    // The free function clears the pointer whose address it gets; here that is only the
    // parameter's copy, which is enough because unique_ptr drops its own.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
// The output context, with its file closed (if opened) on the way out.
struct FormatFree {
    void operator()(AVFormatContext* f) const {
        // Freeing the context does not close its file, so that comes first. finish() closes the
        // file itself and leaves pb null, which skips this step; a format marked AVFMT_NOFILE does
        // its own input and output.
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using FormatContext = std::unique_ptr<AVFormatContext, FormatFree>;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// All that a writer holds between opening and finish(). The encoders are set up only after output
// exists, because each adds its stream to it, and a State dropped half filled releases just what
// it has.
struct VideoFileWriter::State {
    std::string path;            // where the finished file goes
    std::string partPath;        // where it is written meanwhile
    VideoFormat format;
    FormatContext output;
    CodecContext picture;
    CodecContext sound;
    // Both streams belong to output and are freed with it, so they are plain pointers.
    AVStream* pictureStream = nullptr;
    AVStream* soundStream = nullptr;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    std::unique_ptr<SwrContext, ResampleFree> resample;
    Frame yuv;
    Frame soundFrame;
    Packet packet;
    // Two values make one sound frame, so the number of waiting frames is size() / 2.
    std::vector<int16_t> pendingSound;   // interleaved samples waiting for a whole encoder frame
    // Also the timestamp of the next encoder frame, since the sound's time base is one sample.
    int64_t soundFrames = 0;             // sound frames handed to the encoder
    bool headerWritten = false;
    bool finished = false;

    // The members would be released only after this body, so output is reset by hand to close the
    // file before it is removed. A finish() that failed halfway leaves finished false and ends
    // here too.
    ~State() {
        if (finished) return;
        output.reset();
        std::remove(partPath.c_str());
    }

    // Returns false so that a caller can report and leave in one statement. FFmpeg's own text is
    // added only for a negative code: "a.mp4" with "out of memory" and 0 gives "a.mp4: out of
    // memory".
    bool fail(const std::string& what, int code, std::string& error) const {
        error = path + ": " + what + (code < 0 ? ": " + avError(code) : "");
        return false;
    }

    // Sends frame (null = flush) to the encoder and writes every packet it gives back.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        // Each successful call empties the encoder before it returns, so it has room for this
        // frame. After the null frame it takes no more.
        int code = avcodec_send_frame(codec, frame);
        if (code < 0) return fail("encoding failed", code, error);
        // One frame may yield no packet or several, because the encoder can hold pictures back;
        // the flush brings out the rest.
        while ((code = avcodec_receive_packet(codec, packet.get())) >= 0) {
            // The muxer may have replaced the stream's time base when the header was written. With
            // a codec at 1/30 and a stream at 1/15360, timestamp 30 becomes 15360, still one
            // second.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // serves the next round. It also orders the packets of both streams by time.
            code = av_interleaved_write_frame(output.get(), packet.get());
            if (code < 0) return fail("writing failed", code, error);
        }
        // The two normal ends: the encoder wants another frame, or the flush is complete.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        return fail("encoding failed", code, error);
    }

    // Encodes the first `frames` pending sound frames as one encoder frame.
    bool encodeSound(int frames, std::string& error) {
        // The encoder may still hold the previous frame's buffer; this gives the frame a new one
        // in that case. It must come before nb_samples changes, as a new buffer is sized by that
        // count.
        int code = av_frame_make_writable(soundFrame.get());
        if (code < 0) return fail("out of memory", code, error);
        // Must not exceed the encoder's frame size, for which the buffer was allocated; only the
        // last frame of the file may be shorter.
        soundFrame->nb_samples = frames;
        // Interleaved input is a single plane, so one pointer is enough; the output has a plane
        // for each channel.
        const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(pendingSound.data())};
        // Both sides have the same rate, so this changes only the sample format and as many frames
        // come out as go in.
        code = swr_convert(resample.get(), soundFrame->data, frames, in, frames);
        if (code < 0) return fail("sound conversion failed", code, error);
        // With 1024-sample frames the timestamps run 0, 1024, 2048; at 44100 Hz each step is about
        // 23 ms.
        soundFrame->pts = soundFrames;
        soundFrames += frames;
        // Drops two values per frame, and only now, because the conversion read straight from this
        // vector.
        pendingSound.erase(pendingSound.begin(), pendingSound.begin() + 2 * frames);
        return encode(sound.get(), soundStream, soundFrame.get(), error);
    }

    // Settings must be in place before avcodec_open2, and the stream's parameters are copied after
    // it, because opening is what produces the codec headers they carry.
    bool openPicture(const AVOutputFormat* container, std::string& error) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) return fail("FFmpeg's libavcodec has no H.264 encoder (libx264)", 0, error);
        picture.reset(avcodec_alloc_context3(codec));
        if (!picture) return fail("out of memory", 0, error);
        picture->width = format.width;
        picture->height = format.height;
        picture->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick per picture, so a timestamp is a picture number: at 30 fps, 45 means 1.5
        // seconds.
        picture->time_base = AVRational{1, format.fps};
        picture->framerate = AVRational{format.fps, 1};
        picture->thread_count = 0;                    // as many as the machine has
        // The colour conversion below uses the standard-definition matrix in limited range: say so.
        picture->colorspace = AVCOL_SPC_SMPTE170M;
        picture->color_primaries = AVCOL_PRI_SMPTE170M;
        picture->color_trc = AVCOL_TRC_SMPTE170M;
        picture->color_range = AVCOL_RANGE_MPEG;
        // Such containers keep the codec headers once in the file's own header instead of
        // repeating them in the stream.
        if (container->flags & AVFMT_GLOBALHEADER) picture->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Preset and crf are libx264's private options, hence priv_data and values given as text.
        av_opt_set(picture->priv_data, "preset", kPreset, 0);
        av_opt_set(picture->priv_data, "crf", kQuality, 0);
        int code = avcodec_open2(picture.get(), codec, nullptr);
        if (code < 0) return fail("the H.264 encoder did not open", code, error);
        pictureStream = avformat_new_stream(output.get(), nullptr);
        if (!pictureStream) return fail("out of memory", 0, error);
        // Only a wish: avformat_write_header may choose another, which is why encode() rescales
        // every packet.
        pictureStream->time_base = picture->time_base;
        pictureStream->avg_frame_rate = picture->framerate;
        code = avcodec_parameters_from_context(pictureStream->codecpar, picture.get());
        if (code < 0) return fail("the H.264 encoder did not open", code, error);

        // The size is the same on both sides, so this only converts the colours and halves the
        // colour planes; alpha is dropped.
        scale.reset(sws_getContext(format.width, format.height, AV_PIX_FMT_BGRA, format.width, format.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        yuv.reset(av_frame_alloc());
        if (!scale || !yuv) return fail("out of memory", 0, error);
        yuv->format = AV_PIX_FMT_YUV420P;
        yuv->width = format.width;
        yuv->height = format.height;
        // Allocates from the format and size set just above; 0 lets FFmpeg pick the alignment.
        code = av_frame_get_buffer(yuv.get(), 0);
        return code >= 0 || fail("out of memory", code, error);
    }

    bool openSound(const AVOutputFormat* container, std::string& error) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) return fail("FFmpeg's libavcodec has no AAC encoder", 0, error);
        sound.reset(avcodec_alloc_context3(codec));
        if (!sound) return fail("out of memory", 0, error);
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // FFmpeg's AAC encoder takes planar floats, while callers deliver interleaved 16-bit
        // samples; the resampler set up below bridges the two.
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = format.sampleRate;
        int code = av_channel_layout_copy(&sound->ch_layout, &stereo);
        if (code < 0) return fail("out of memory", code, error);
        sound->bit_rate = kSoundBitRate;
        sound->time_base = AVRational{1, format.sampleRate};
        if (container->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        code = avcodec_open2(sound.get(), codec, nullptr);
        if (code < 0) return fail("the AAC encoder did not open", code, error);
        soundStream = avformat_new_stream(output.get(), nullptr);
        if (!soundStream) return fail("out of memory", 0, error);
        soundStream->time_base = sound->time_base;
        code = avcodec_parameters_from_context(soundStream->codecpar, sound.get());
        if (code < 0) return fail("the AAC encoder did not open", code, error);

        SwrContext* swr = nullptr;
        AVChannelLayout layout = AV_CHANNEL_LAYOUT_STEREO;   // this FFmpeg takes it without const
        // The output's layout, format and rate come first, then the input's.
        code = swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLTP, format.sampleRate, &layout, AV_SAMPLE_FMT_S16,
                                   format.sampleRate, 0, nullptr);
        // Owned before the code is checked, so that a failure releases it as well.
        resample.reset(swr);
        if (code < 0 || (code = swr_init(resample.get())) < 0) return fail("sound conversion failed", code, error);
        soundFrame.reset(av_frame_alloc());
        if (!soundFrame) return fail("out of memory", 0, error);
        soundFrame->format = AV_SAMPLE_FMT_FLTP;
        soundFrame->sample_rate = format.sampleRate;
        // The encoder sets frame_size while opening, so it can be read only now. It fixes how many
        // samples the buffer can hold.
        soundFrame->nb_samples = sound->frame_size;
        code = av_channel_layout_copy(&soundFrame->ch_layout, &stereo);
        if (code >= 0) code = av_frame_get_buffer(soundFrame.get(), 0);
        return code >= 0 || fail("out of memory", code, error);
    }
};

VideoFileWriter::VideoFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying state_ needs the complete State, which the header only declares.
VideoFileWriter::~VideoFileWriter() = default;

std::unique_ptr<VideoFileWriter> VideoFileWriter::openWithEncoders(const std::string& path,
                                                                   const std::string& container,
                                                                   const VideoFormat& format, std::string& error) {
    // This level applies to FFmpeg's logging in the whole process, not just to this writer.
    av_log_set_level(AV_LOG_ERROR);
    auto state = std::make_unique<State>();
    state->path = path;
    state->partPath = path + ".part";
    state->format = format;
    // The container is looked up by name, since a path ending in ".part" would not tell FFmpeg
    // which one is meant.
    const AVOutputFormat* oformat = av_guess_format(container.c_str(), nullptr, nullptr);
    AVFormatContext* raw = nullptr;
    int code = oformat ? avformat_alloc_output_context2(&raw, oformat, nullptr, state->partPath.c_str()) : -1;
    if (code < 0 || !raw) {
        state->fail("FFmpeg's libavformat cannot write this container", code, error);
        return nullptr;
    }
    // From here on every early return destroys state, which closes the file and removes the
    // partial one. raw stays usable as a plain alias.
    state->output.reset(raw);
    state->packet.reset(av_packet_alloc());
    if (!state->packet) {
        state->fail("out of memory", 0, error);
        return nullptr;
    }
    // Open the file first: an unwritable path is refused before the encoders start their threads.
    code = avio_open(&raw->pb, state->partPath.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) {
        error = path + ": cannot write the file: " + avError(code);
        return nullptr;
    }
    // Both streams must exist before the header is written. The pictures become stream 0 and the
    // sound stream 1.
    if (!state->openPicture(oformat, error) || !state->openSound(oformat, error)) return nullptr;
    AVDictionary* options = nullptr;
    // MP4 and QuickTime mark the AAC encoder's lead-in (1024 samples) as skipped, so both streams
    // start at 0; Matroska cannot: there the sound starts with the lead-in at 0, the pictures at its end.
    if (container != "matroska") av_dict_set(&options, "movflags", "+faststart", 0);   // playable while downloading
    code = avformat_write_header(raw, &options);
    // The muxer leaves options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (code < 0) {
        state->fail("writing failed", code, error);
        return nullptr;
    }
    state->headerWritten = true;
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<VideoFileWriter>(new VideoFileWriter(std::move(state)));
}

bool VideoFileWriter::writePicture(const uint8_t* bgraBottomUp, int64_t pts, std::string& error) {
    State& s = *state_;
    // As with the sound, the encoder may still be reading the previous picture from this buffer.
    int code = av_frame_make_writable(s.yuv.get());
    if (code < 0) return s.fail("out of memory", code, error);
    // GL's rows run bottom up: start at the last row and step backwards.
    const int stride = 4 * s.format.width;
    // At 1280x720 a row is 5120 bytes and the top row starts at 5120 * 719 = 3681280. The product
    // is taken in size_t so that a large picture cannot overflow int.
    const uint8_t* top[] = {bgraBottomUp + size_t(stride) * size_t(s.format.height - 1)};
    const int strides[] = {-stride};
    sws_scale(s.scale.get(), top, strides, 0, s.format.height, s.yuv->data, s.yuv->linesize);
    s.yuv->pts = pts;
    return s.encode(s.picture.get(), s.pictureStream, s.yuv.get(), error);
}

bool VideoFileWriter::writeSound(const int16_t* interleavedStereo, int64_t frames, std::string& error) {
    State& s = *state_;
    // Callers may pass any number of frames; what does not fill an encoder frame waits. With a
    // frame size of 1024, 1470 frames encode one and leave 446 for the next call.
    s.pendingSound.insert(s.pendingSound.end(), interleavedStereo, interleavedStereo + 2 * frames);
    const int frameSize = s.sound->frame_size;
    while (s.pendingSound.size() >= size_t(2 * frameSize))
        if (!s.encodeSound(frameSize, error)) return false;
    return true;
}

bool VideoFileWriter::finish(std::string& error) {
    State& s = *state_;
    // The last, shorter sound frame keeps the sound's exact length.
    if (!s.pendingSound.empty() && !s.encodeSound(int(s.pendingSound.size() / 2), error)) return false;
    // A null frame flushes. The remaining sound has to go in before this, and both flushes before
    // the trailer, which ends the file.
    if (!s.encode(s.picture.get(), s.pictureStream, nullptr, error)) return false;
    if (!s.encode(s.sound.get(), s.soundStream, nullptr, error)) return false;
    int code = av_write_trailer(s.output.get());
    if (code < 0) return s.fail("writing failed", code, error);
    // Closed here rather than by the owner so that a failure of the last buffered write is still
    // reported.
    code = avio_closep(&s.output->pb);
    if (code < 0) return s.fail("writing failed", code, error);
    // The finished name appears only once the file is complete and closed; an existing file of
    // that name is replaced.
    if (std::rename(s.partPath.c_str(), s.path.c_str()) != 0)
        return s.fail(std::string("cannot put the file in place: ") + std::strerror(errno), 0, error);
    // Set last: until the rename has succeeded, the destructor still has a partial file to remove.
    s.finished = true;
    return true;
}

int64_t VideoFileWriter::soundFramesWritten() const {
    // Counts waiting frames too, so the result grows by exactly what writeSound was given,
    // whatever the encoder's frame size.
    return state_->soundFrames + int64_t(state_->pendingSound.size() / 2);
}

// C linkage keeps the name unmangled for dlsym, and default visibility exports it. The caller owns
// the returned writer; null means failure, with the reason in error.
extern "C" __attribute__((visibility("default"))) VideoFileWriter* korvaneOpenVideoFile(const std::string& path,
                                                                                       const std::string& container,
                                                                                       const VideoFormat& format,
                                                                                       std::string& error) {
    return VideoFileWriter::openWithEncoders(path, container, format, error).release();
}
