#pragma once

#include <string_view>

#include <QString>
#include <QStringList>

namespace platform {

/// UTF-8 text as Qt's controls take it. The way back is QString::toStdString.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// In Czech alphabetical order.
QStringList SortedByText(QStringList texts);

}  // namespace platform
