#pragma once

#include <filesystem>

#include <QLineEdit>
#include <QTimer>

#include "platform/ui/form.hpp"

namespace zorvan {

/// The first-run search. Soon after it is shown it looks for the games database all over the computer; when it finds
/// one it writes gmdbs.dat and closes as accepted. Otherwise it stays until the user closes it.
class Tfrm_find : public platform::TForm {
public:
    Tfrm_find();

private:
    void FormShow() override { T1.start(); }
    bool FormCloseQuery(bool accepted) override;
    void Search();
    bool ShowFolder(const std::filesystem::path& folder);

    QLineEdit& edVyhledavani = Add<QLineEdit>("edVyhledavani");
    /// The pause before the search.
    QTimer T1;
};

}  // namespace zorvan
