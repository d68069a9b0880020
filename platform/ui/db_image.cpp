#include "platform/ui/db_image.hpp"

#include <QPainter>

#include "platform/base/format.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/field.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/ui/picture.hpp"

namespace platform {

TDBImage::TDBImage(QSize pictureSize) {
    setFrameShape(StyledPanel);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(pictureSize + 2 * QSize(frameWidth(), frameWidth()));
    FLink.OnDataChange = [this] { ShowField(); };
}

void TDBImage::LoadFromFile(const std::filesystem::path& file) {
    const TByteVector content = ReadFile(file);
    if (DecodePicture(content).isNull()) throw EException(Format("Soubor \"%s\" nelze načíst jako obrázek.", file));
    if (!FLink.Field()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    FLink.Field()->SetAsBytes(content);
}

void TDBImage::ShowField() {
    const TField* field = FLink.Field();
    FPicture = field ? DecodePicture(field->AsBytes()) : QImage();
    update();
}

void TDBImage::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect room = contentsRect();
    QRect place = FPicture.rect();
    if (place.width() > room.width() || place.height() > room.height()) {
        place.setSize(place.size().scaled(room.size(), Qt::KeepAspectRatio));
    }
    place.moveCenter(room.center());

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, FPicture);
}

}  // namespace platform
