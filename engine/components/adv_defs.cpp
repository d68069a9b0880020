#include "engine/components/adv_defs.hpp"

#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

void TKESAdvFieldDefs::DeleteFieldDef(std::string_view fieldName) {
    if (!Remove(fieldName)) throw EKESException(30349, "Field '%s' not found", fieldName);
}

void TKESAdvIndexDefs::DeleteIndexDef(std::string_view indexName) {
    if (!Remove(indexName)) throw EKESException(20190, "Index '%s' not found", indexName);
}

TKESAdvIndexDefs TKESAdvIndexDefs::WithoutTemporaryIndexes() const {
    TKESAdvIndexDefs lasting;
    for (const TKESAdvIndexDef& index : *this) {
        if (!index.Temporary && !platform::UpperCase(index.Name).starts_with(TemporaryIndexPrefix)) lasting.Add(index);
    }
    return lasting;
}

}  // namespace kes
