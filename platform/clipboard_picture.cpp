/*
 * Puts a picture on the system clipboard as PNG, encoding it only the first time another program
 * asks for the data and keeping those bytes for any later request; a null picture clears the
 * clipboard instead.
 */
#include "platform/clipboard_picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class LazyPicture : public QMimeData {
   public:
    explicit LazyPicture(const QImage& picture) : picture_(picture) {}
    QStringList formats() const override { return {QStringLiteral("image/png")}; }
    bool hasFormat(const QString& mime) const override { return mime == "image/png"; }

   protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        if (mime != "image/png") {
            return {};
        }
        if (png_.isEmpty()) {
            QBuffer buffer(&png_);
            buffer.open(QIODevice::WriteOnly);
            // Fast compression: a screen-sized PNG must not keep the paster waiting.
            picture_.save(&buffer, "PNG", 80);
        }
        return png_;
    }

   private:
    QImage picture_;
    // Empty until the first request; mutable so that the const retrieveData can fill it once.
    mutable QByteArray png_;
};

}  // namespace

void offer_clipboard_picture(const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (picture.isNull()) {
        clipboard->clear();
        return;
    }
    // The clipboard takes ownership of the mime data object.
    clipboard->setMimeData(new LazyPicture(picture));
}
