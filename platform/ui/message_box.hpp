#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// All boxes are modal and show plain text, in which CR, LF and CR LF each end a line.

/// Shows `text` under the application's title.
void ShowMessage(std::string_view text);

/// Shows `text` under a caption of its own.
void ShowMessageBox(std::string_view text, std::string_view caption);

void ShowWarning(std::string_view text);
void ShowError(std::string_view text);

/// Shows the message of an error, unless it is an EAbort, or the text that SetErrorText makes of it.
void ShowException(const std::exception& error);
/// What ShowException shows in the program; an empty text shows the error's own message. An empty function ends it.
void SetErrorText(std::function<std::string(const std::exception&)> text);

/// Asks a question; true for Yes.
bool Confirm(std::string_view text);

/// Asks whether to do what cannot be undone; true for Yes. No is the default, so Enter and Escape keep the data.
bool ConfirmLoss(std::string_view text);

}  // namespace platform
