#include "engine/sql/expression/text_size.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"

namespace kes {

int GetSizeAsText(TKESAdvancedFieldType type, int size) {
    if (type == aftGuid) return std::max(size, 38);
    switch (AdvancedFieldTypeToBaseFieldType(type)) {
        case bftSignedInt8: return 4;
        case bftSignedInt16: return 6;
        case bftSignedInt32: return 11;
        case bftSignedInt64: return 20;
        case bftUnsignedInt8: return 3;
        case bftUnsignedInt16:
        case bftLogical: return 5;
        case bftUnsignedInt32: return 10;
        case bftCurrency: return 21;
        case bftSingle:
        case bftDouble:
        case bftExtended:
        case bftDate:
        case bftTime:
        case bftDateTime: return 26;
        case bftClob:
        case bftWideClob: return DefaultTextSize;
        case bftUnknown: throw EKESException(30466, "Unsupported data type '%s'", AdvancedFieldTypeToSQLName(type));
        default: return size;
    }
}

}  // namespace kes
