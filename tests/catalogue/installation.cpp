#include "tests/catalogue/installation.hpp"

#include "engine/engine.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/support/desktop/child_process.hpp"

namespace zorvan {

void Install() {
    test::RunCommand({CREATE_DATA, MKDB});
}

TTexts Sql(const std::string& text) {
    kes::TKESSession otherProgram;
    otherProgram.SetSessionName("other");
    kes::TKESDatabase database(&otherProgram);
    database.SetDatabaseName("games");
    database.SetDatabaseFileName(DatabaseFolder() / GamesDatabaseName);
    database.Password = DatabasePassword();
    database.MultiUser = true;

    kes::TKESQuery query("games", text);
    query.SetSessionName("other");
    TTexts rows;
    if (!text.starts_with("SELECT")) {
        query.ExecSQL();
        return rows;
    }
    for (query.Open(); !query.Eof(); query.Next()) {
        TTexts values;
        for (const platform::TField* field : query.Fields()) values.push_back(field->AsString());
        rows.push_back(platform::Join(values, "|"));
    }
    return rows;
}

}  // namespace zorvan
