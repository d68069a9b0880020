#include "platform/dataset/field_names.hpp"

#include "platform/base/text.hpp"

namespace platform {

std::vector<std::string> SplitFieldNameList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t end = list.find_first_of(";,");
        names.emplace_back(Trim(list.substr(0, end)));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return names;
}

}  // namespace platform
