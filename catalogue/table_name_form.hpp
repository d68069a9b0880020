#pragma once

#include <optional>
#include <string>

#include <QLineEdit>

#include "platform/ui/form.hpp"

namespace zorvan {

/// Asks for a table's new name.
class Tfrm_table_name : public platform::TForm {
public:
    Tfrm_table_name();

    /// The name, never empty, that the user has confirmed; nothing when the dialog is cancelled.
    std::optional<std::string> Ask(const std::string& currentName);

private:
    bool FormCloseQuery(bool accepted) override;

    QLineEdit& eTableName = Add<QLineEdit>("eTableName");
    QPushButton& BitBtn1 = Add<QPushButton>("BitBtn1", "OK");
    QPushButton& BitBtn2 = Add<QPushButton>("BitBtn2", "Zrušit");
};

}  // namespace zorvan
