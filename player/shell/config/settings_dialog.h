// The settings dialog: full screen on or off, resolution, colour depth and refresh rate, from the
// settings file's tables.
#pragma once

#include "player/shell/settings_file.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the values of record (an index outside its table shows the default).
    explicit SettingsDialog(const SettingsRecord& record, QWidget* parent = nullptr);
    // The record the dialog's present values give.
    SettingsRecord record() const;

    QCheckBox* fullScreenBox() const { return fullScreen_; }
    QComboBox* resolutionBox() const { return resolution_; }
    QComboBox* depthBox() const { return depth_; }
    QComboBox* refreshBox() const { return refresh_; }

private:
    QCheckBox* fullScreen_;
    QComboBox* resolution_;
    QComboBox* depth_;
    QComboBox* refresh_;
    uint8_t reservedFlag_;
};
