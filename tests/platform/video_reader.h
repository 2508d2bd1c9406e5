// Test helpers for video files: reads one back through FFmpeg's libraries, decoding every picture
// (to RGB) and all of the sound (to interleaved floats) with the time stamps the file gives them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A name under the temporary folder that no other test program running at the same time uses.
inline std::string scratch(const std::string& name) {
    return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

struct DecodedVideo {
    std::string error;                       // empty when the file was read
    int pictureStreams = 0, soundStreams = 0;
    std::string pictureCodec, pixelFormat;   // e.g. "h264", "yuv420p"
    int width = 0, height = 0;
    double fps = 0;                          // the picture stream's average frame rate
    std::vector<double> pictureTimes;        // each picture's time in seconds, in display order
    std::vector<std::vector<uint8_t>> pictures;   // RGB rows from the top, when asked for
    std::string soundCodec;                  // e.g. "aac"
    int channels = 0, sampleRate = 0;
    double soundStart = -1;                  // time of the first decoded sound sample
    std::vector<float> sound;                // interleaved stereo (first two channels)

    double soundSeconds() const { return sampleRate > 0 ? double(sound.size() / 2) / sampleRate : 0; }
};

// Decodes the file at path; keepPictures: keep each picture's pixels, not only its time.
inline DecodedVideo readVideo(const std::string& path, bool keepPictures) {
    DecodedVideo out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open " + path;
        return out;
    }
    avformat_find_stream_info(format, nullptr);
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++out.pictureStreams;
            out.pictureCodec = avcodec_get_name(par->codec_id);
            const char* name = av_get_pix_fmt_name(AVPixelFormat(par->format));
            out.pixelFormat = name ? name : "";
            out.width = par->width;
            out.height = par->height;
            out.fps = av_q2d(stream->avg_frame_rate);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++out.soundStreams;
            out.soundCodec = avcodec_get_name(par->codec_id);
            out.channels = par->ch_layout.nb_channels;
            out.sampleRate = par->sample_rate;
        } else {
            continue;
        }
        if (!codec) continue;
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], par);
        decoders[i]->pkt_timebase = stream->time_base;
        avcodec_open2(decoders[i], codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* toRgb = nullptr;
    auto drain = [&](unsigned index) {
        AVCodecContext* decoder = decoders[index];
        const AVRational base = format->streams[index]->time_base;
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            const int64_t ts = frame->best_effort_timestamp;
            const double time = ts == AV_NOPTS_VALUE ? -1 : double(ts) * av_q2d(base);
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                out.pictureTimes.push_back(time);
                if (keepPictures) {
                    toRgb = sws_getCachedContext(toRgb, frame->width, frame->height, AVPixelFormat(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                                 nullptr, nullptr);
                    std::vector<uint8_t> rgb(size_t(frame->width) * size_t(frame->height) * 3);
                    uint8_t* planes[] = {rgb.data()};
                    const int strides[] = {frame->width * 3};
                    sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    out.pictures.push_back(std::move(rgb));
                }
            } else {
                if (out.soundStart < 0) out.soundStart = time;
                const int channels = frame->ch_layout.nb_channels;
                for (int s = 0; s < frame->nb_samples; ++s)
                    for (int c = 0; c < 2; ++c) {
                        const int from = std::min(c, channels - 1);
                        float v = 0;
                        if (frame->format == AV_SAMPLE_FMT_FLTP)
                            v = reinterpret_cast<const float*>(frame->extended_data[from])[s];
                        else if (frame->format == AV_SAMPLE_FMT_FLT)
                            v = reinterpret_cast<const float*>(frame->extended_data[0])[s * channels + from];
                        out.sound.push_back(v);
                    }
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (index < decoders.size() && decoders[index] && avcodec_send_packet(decoders[index], packet) >= 0)
            drain(index);
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < decoders.size(); ++i)
        if (decoders[i]) {
            avcodec_send_packet(decoders[i], nullptr);
            drain(i);
        }
    for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
    sws_freeContext(toRgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return out;
}

// The first time at or after which the sound's magnitude passes threshold, in seconds; -1 if never.
inline double soundOnset(const std::vector<float>& interleaved, int sampleRate, float threshold) {
    for (size_t i = 0; i < interleaved.size(); ++i)
        if (std::fabs(interleaved[i]) > threshold) return double(i / 2) / sampleRate;
    return -1;
}
