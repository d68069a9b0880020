#include "engine/sql/expression/nodes/date_function.hpp"

#include <cmath>

#include "platform/system/clock.hpp"

namespace kes {
namespace {

int ExtractField(const TKESVariant& source, TKESDateTimeExtractField field) {
    // Converted straight to the other kind, a day number would be read as milliseconds and the reverse.
    const bool isMoment = source.IsDateTimeDataType();
    if (field >= dtefHour) {
        const platform::TTimeParts time =
            platform::DecodeTime(isMoment ? KESTimeToDateTime(source.AsKESDateTime().Time) : source.AsTTime());
        if (field == dtefHour) return time.Hour;
        return field == dtefMinute ? time.Minute : time.Second;
    }
    const platform::TDateParts date = platform::DecodeDate(isMoment ? source.AsTDateTime() : source.AsTDate());
    if (field == dtefYear) return date.Year;
    return field == dtefMonth ? date.Month : date.Day;
}

}  // namespace

const TKESVariant& TKESExprNodeCurrentMoment::GetDataValue() {
    const platform::TDateTime now = platform::Clock().Now();
    switch (FOperator) {
        case doCURRENT_DATE: FValue.SetAsTDate(now); break;
        case doCURRENT_TIME: FValue.SetAsTTime(now); break;
        default: FValue.SetAsTDateTime(now);
    }
    return FValue;
}

TKESAdvancedFieldType TKESExprNodeCurrentMoment::GetDataType() const {
    if (FOperator == doCURRENT_DATE) return aftDate;
    return FOperator == doCURRENT_TIME ? aftTime : aftDateTime;
}

const TKESVariant& TKESExprNodeDateFunction::GetDataValue() {
    const TKESVariant& argument = Child(0).GetDataValue();
    FValue.Clear(FOperator == doTOSTRING ? bftVarchar : bftUnknown);
    if (argument.IsNull()) return FValue;
    if (FOperator == doTOSTRING) {
        FValue.SetAsString(FDateFormater.ToString(argument.AsTDateTime()));
    } else {
        StoreMoment(FDateFormater.ToDate(argument.AsString()));
    }
    return FValue;
}

// A moment without a day is a time, and one without a time of day a date.
void TKESExprNodeDateFunction::StoreMoment(platform::TDateTime moment) {
    const double day = std::trunc(moment.Days);
    if (day == 0 && FMaskType != aftDate) return FValue.SetAsTTime(moment);
    if (day == moment.Days) return FValue.SetAsTDate(moment);
    FValue.SetAsTDateTime(moment);
}

const TKESVariant& TKESExprNodeExtract::GetDataValue() {
    const TKESVariant& source = Child(0).GetDataValue();
    FValue.Clear(bftUnsignedInt16);
    if (!source.IsNull()) FValue.SetAsWord(static_cast<std::uint16_t>(ExtractField(source, FField)));
    return FValue;
}

}  // namespace kes
