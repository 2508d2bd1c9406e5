/*
 * Builds two small forms whose widgets hold all the state. The getters read the widgets afresh at
 * each call, so a result follows whatever is selected or typed at that moment. Both forms end in
 * the same button row, which only closes the dialog as accepted or rejected.
 */
#include "finder/action_dialogs.h"

#include "finder/song_table.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
QDialogButtonBox* okAndCancel(QDialog* dialog, const QString& ok) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Only the label changes; the button keeps its accept role, so the accepted signal still
    // fires.
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
}  // namespace

PlayAlongDialog::PlayAlongDialog(const SongFacts& facts, const QStringList& ports, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Play along");
    parts_ = new QListWidget(this);
    parts_->setObjectName("parts");
    for (int c = 0; c < 16; ++c) {
        if (!facts.plays(c)) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(partLine(facts, c)), parts_);
        // The row number can't stand in for the channel, since silent channels get no row: with
        // notes on indexes 0 and 9, rows 0 and 1 hold 1 and 10. Counting from 1 leaves 0 free for
        // "no part" in channel().
        item->setData(Qt::UserRole, c + 1);
    }
    // Selects nothing when the song has no notes; channel() then returns 0.
    parts_->setCurrentRow(0);
    inputs_ = new QComboBox(this);
    inputs_->setObjectName("inputs");
    inputs_->addItem("Korvane (the player's own input: connect a keyboard to it)", QString());
    for (const QString& port : ports) inputs_->addItem(port, port);
    // Index 0 is the player's own input, so 1 is the first entry of ports.
    if (!ports.isEmpty()) inputs_->setCurrentIndex(1);

    auto* form = new QFormLayout(this);
    form->addRow("Part you play:", parts_);
    form->addRow("MIDI input:", inputs_);
    form->addRow(okAndCancel(this, "Play along"));
}

int PlayAlongDialog::channel() const {
    const QListWidgetItem* item = parts_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QString PlayAlongDialog::port() const { return inputs_->currentData().toString(); }

ExportVideoDialog::ExportVideoDialog(const QString& suggestedPath, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Export video");
    file_ = new QLineEdit(suggestedPath, this);
    file_->setObjectName("file");
    file_->setMinimumWidth(360);
    auto* browse = new QPushButton("Browse...", this);
    connect(browse, &QPushButton::clicked, this, &ExportVideoDialog::browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    size_ = new QComboBox(this);
    size_->setObjectName("size");
    for (const VideoSize& s : kVideoSizes) size_->addItem(QString("%1x%2").arg(s.width).arg(s.height));

    auto* form = new QFormLayout(this);
    form->addRow("Video file:", fileRow);
    form->addRow("Picture size:", size_);
    form->addRow(okAndCancel(this, "Export"));
}

QString ExportVideoDialog::path() const { return file_->text().trimmed(); }

// Rows were added in kVideoSizes order, so the row is the array index. A combo box without a
// selection reports -1, which is raised to 0.
VideoSize ExportVideoDialog::size() const { return kVideoSizes[size_t(std::max(0, size_->currentIndex()))]; }

void ExportVideoDialog::browse() {
    const QString chosen = QFileDialog::getSaveFileName(this, "Export video", path(), "Video (*.mp4 *.mkv *.mov)");
    // Cancelling the file dialog gives an empty string, which must not wipe the path already
    // typed.
    if (!chosen.isEmpty()) file_->setText(chosen);
}
