#pragma once

#include <filesystem>

#include <QFrame>
#include <QImage>

#include "platform/ui/field_link.hpp"

namespace platform {

/// Shows the picture in a BLOB field of the active record: centred, and shrunk if it does not fit. A value that is no
/// picture shows as nothing.
class TDBImage : public QFrame {
public:
    explicit TDBImage(QSize pictureSize);

    void Bind(TDataSource& source, std::string fieldName) { FLink.Bind(source, std::move(fieldName)); }

    const QImage& Picture() const { return FPicture; }
    /// Stores a picture file in the field, byte for byte. The dataset must be editing. Raises, and changes nothing,
    /// when the file is no picture that DecodePicture knows.
    void LoadFromFile(const std::filesystem::path& file);

private:
    void ShowField();
    void paintEvent(QPaintEvent* event) override;

    QImage FPicture;
    TFieldLink FLink;
};

}  // namespace platform
