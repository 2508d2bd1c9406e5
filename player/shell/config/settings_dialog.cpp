/*
 * Builds the dialog from a settings record and reads its widgets back into a new one. Each combo
 * box is filled in the order of its settings table, so a box's current index is the very index the
 * record stores and no lookup is needed either way. The one field without a widget, the reserved
 * flag, is carried through in a member.
 */
#include "player/shell/config/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// The index to show: the stored one when it is in the table, else the default's.
int shownIndex(int32_t index, int count, int defaultIndex) {
    // For a table of 6, indices 0 to 5 are kept, while -1 or 6 gives the default.
    return index >= 0 && index < count ? index : defaultIndex;
}
}  // namespace

SettingsDialog::SettingsDialog(const SettingsRecord& record, QWidget* parent)
    : QDialog(parent), reservedFlag_(record.reservedFlag) {
    setWindowTitle(tr("Korvane display settings"));
    const SettingsRecord defaults;
    fullScreen_ = new QCheckBox(tr("Full screen (switches the display mode)"));
    // Only the value 1 ticks the box; any other stored value shows unticked and is written back as
    // 0 by record().
    fullScreen_->setChecked(record.fullScreenFlag == 1);
    resolution_ = new QComboBox;
    // Keep the items in table order, without sorting or skipping, or the stored index would name
    // another entry.
    for (const Resolution& r : resolutionTable) resolution_->addItem(QStringLiteral("%1 x %2").arg(r.width).arg(r.height));
    resolution_->setCurrentIndex(shownIndex(record.resolutionIndex, 6, defaults.resolutionIndex));
    depth_ = new QComboBox;
    for (int32_t bits : colourDepthTable) depth_->addItem(tr("%1 bits").arg(bits));
    depth_->setCurrentIndex(shownIndex(record.colourDepthIndex, 2, defaults.colourDepthIndex));
    refresh_ = new QComboBox;
    for (int32_t rate : refreshTable) refresh_->addItem(rate == 0 ? tr("Display default") : tr("%1 Hz").arg(rate));
    refresh_->setCurrentIndex(shownIndex(record.refreshIndex, 8, defaults.refreshIndex));

    auto* form = new QFormLayout;
    form->addRow(fullScreen_);
    form->addRow(tr("Resolution:"), resolution_);
    form->addRow(tr("Colour depth:"), depth_);
    form->addRow(tr("Refresh rate (full screen):"), refresh_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

SettingsRecord SettingsDialog::record() const {
    SettingsRecord record;
    // Handed back as it came in, so that saving from the dialog does not reset it.
    record.reservedFlag = reservedFlag_;
    record.fullScreenFlag = fullScreen_->isChecked() ? 1 : 0;
    record.resolutionIndex = resolution_->currentIndex();
    record.colourDepthIndex = depth_->currentIndex();
    record.refreshIndex = refresh_->currentIndex();
    return record;
}
