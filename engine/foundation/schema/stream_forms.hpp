#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/schema/meta_object_defs.hpp"
#include "platform/base/stream.hpp"

// The pieces that the stream forms of the definitions share. Each piece has error codes of its own, which tell where in
// a table's metadata a read or a write failed.

namespace kes {

/// The codes for the length of a name and for its characters.
struct TKESNameCodes {
    int Length;
    int Text;
};

/// A length byte and that many characters of the code page. A longer name is cut.
void WriteName(std::string_view name, platform::TStream& stream, TKESNameCodes codes);
std::string ReadName(platform::TStream& stream, TKESNameCodes codes);

/// One byte, 0 or 0xFF; any but 0 is read as true.
void WriteFlag(bool value, platform::TStream& stream, int errorCode);
bool ReadFlag(platform::TStream& stream, int errorCode);

/// Four bytes that say how many items follow. Refuses a count that the rest of the stream cannot hold.
int ReadCount(platform::TStream& stream, int errorCode);

/// The beginning of every definition: its name, then 4 bytes of object id.
void WriteMetaObject(const TKESMetaObjectDef& def, platform::TStream& stream);
TKESMetaObjectDef ReadMetaObject(platform::TStream& stream);

}  // namespace kes
