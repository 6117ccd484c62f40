// SPDX-License-Identifier: MIT
#include "ui/standard_picture.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace kronvel {
namespace {

// Stands for the standard picture and fetches it at the first request.
class DeferredStandardPictureEngine final : public QIconEngine {
 public:
  // Backs a QIcon that holds only the picture's identifier and its owner until something needs its
  // pixels or sizes. Such requests all pass through Picture(), which asks the style once, keeps
  // the icon and lets it answer from then on.
  DeferredStandardPictureEngine(QStyle::StandardPixmap which, const QWidget* owner)
      : which_(which), owner_(owner) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Picture().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Picture().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Picture().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Picture().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Picture().availableSizes(mode, state);
  }
  // Every style has a picture for each standard one; asking must not fetch it.
  bool isNull() override { return false; }
  // The copy takes picture_ along: cloned after the first request it needs no look-up, cloned
  // before it makes its own.
  QIconEngine* clone() const override { return new DeferredStandardPictureEngine(*this); }

 private:
  const QIcon& Picture() {
    // Tests whether the look-up was made, not whether it found anything, so an empty icon is not
    // looked up again.
    if (!picture_) {
      // owner_ is null when no owner was given or the widget has since been destroyed; the
      // application's style then serves.
      const QStyle* style = owner_ ? owner_->style() : QApplication::style();
      picture_ = style->standardIcon(which_, nullptr, owner_);
    }
    return *picture_;
  }

  QStyle::StandardPixmap which_;
  QPointer<const QWidget> owner_;
  std::optional<QIcon> picture_;
};

}  // namespace

QIcon DeferredStandardPicture(QStyle::StandardPixmap which, const QWidget* owner) {
  // The QIcon takes ownership of the engine and deletes it.
  return QIcon(new DeferredStandardPictureEngine(which, owner));
}

}  // namespace kronvel
