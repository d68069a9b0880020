#include "platform/ui/qt_text.hpp"

#include <algorithm>

#include "platform/base/collation.hpp"

namespace platform {

QStringList SortedByText(QStringList texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return Collate(ToAnsi(a.toStdU16String()), ToAnsi(b.toStdU16String())) < 0;
    });
    return texts;
}

}  // namespace platform
