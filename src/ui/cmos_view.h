// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "emulated/machine_traits.h"
#include "pc/rtc_registers.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kronvel {

using CmosBytes = std::array<uint8_t, rtc::kCmosSize>;

inline const QString kCmosBytesHelpTopic = QStringLiteral("CmosBytes");
inline constexpr int kCmosBytesPerRow = 16;

// What byte `index` holds on a machine that keeps its century this way: the
// clock's and status registers, the century byte and, where the century is at
// 37h, the checksum beside it. Empty for a byte with no fixed meaning.
QString CmosByteName(uint8_t index, CenturyMode century);

// "CMOS Bytes": the RTC chip's bytes in hex, 16 a row, the named ones labelled
// and the ones that changed since the last refresh marked. It only looks:
// `read` must take the bytes without touching the machine, so that opening it
// changes nothing the main window or a program sees.
class TCmosView : public QDialog {
  Q_OBJECT

 public:
  using Read = std::function<CmosBytes()>;

  // `previous`, when given, is what the last refresh showed (of a window
  // before a power-on): the first refresh marks what changed since.
  TCmosView(Read read, CenturyMode century, std::optional<CmosBytes> previous,
            QWidget* owner = nullptr);

  // Reads the chip and shows it, marking what changed since the last refresh.
  void Refresh();
  bool Changed(uint8_t index) const { return changed_[index]; }
  const std::optional<CmosBytes>& Shown() const { return shown_; }

  QTableWidget* Bytes = nullptr;
  QLabel* Legend = nullptr;
  QLabel* ChangeCount = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Read read_;
  CenturyMode century_;
  std::optional<CmosBytes> shown_;
  std::array<bool, rtc::kCmosSize> changed_{};
};

}  // namespace kronvel
