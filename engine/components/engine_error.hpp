#pragma once

#include <string>

#include "engine/foundation/cursor_types.hpp"
#include "platform/dataset/database_error.hpp"

namespace kes {

/// The engine refused to edit, post or delete a record.
class EKESEngineError : public platform::EDatabaseError {
public:
    /// `cause` is the text of TKESRecordError::ConstraintViolated; the other codes have texts of their own, which a
    /// failed insert, update or delete follows with the cause.
    explicit EKESEngineError(TKESRecordError errorCode, const std::string& cause = {});

    TKESRecordError ErrorCode() const { return FErrorCode; }
    const std::string& ErrorMessage() const { return FErrorMessage; }

private:
    TKESRecordError FErrorCode;
    std::string FErrorMessage;
};

/// Does nothing for TKESRecordError::None.
inline void RaiseEngineError(TKESRecordError code, const std::string& cause) {
    if (code != TKESRecordError::None) throw EKESEngineError(code, cause);
}

}  // namespace kes
