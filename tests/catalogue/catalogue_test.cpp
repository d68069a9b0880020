#include "tests/catalogue/catalogue_test.hpp"

#include <QMenu>
#include <QTest>

#include "suite/product_folder.hpp"

namespace zorvan {

TInstalledCatalogueTest::TInstalledCatalogueTest() {
    Install();
}

TCatalogueTest::TCatalogueTest() {
    SaveDatabaseSettings({DatabaseFolder() / GamesDatabaseName, GamesDatabaseName});
    test::Show(Form);
}

QAction& TCatalogueTest::Command(const char* caption, const char* controlName) {
    for (QAction* command : Control<QWidget>(controlName).findChildren<QAction*>()) {
        if (command->text() == caption && !command->menu()) return *command;
    }
    throw std::runtime_error(std::string("No such command: ") + caption);
}

void TCatalogueTest::SelectTable(const char* name) {
    auto& list = Control<QListWidget>("db_list");
    const QListWidgetItem* item = list.findItems(name, Qt::MatchExactly).at(0);
    list.scrollToItem(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

void TCatalogueTest::Append(const char* memoName, const char* text) {
    auto& memo = Control<QPlainTextEdit>(memoName);
    test::Press(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(text), {});
}

TTexts TCatalogueTest::Tables() {
    const auto& list = Control<QListWidget>("db_list");
    TTexts names;
    for (int row = 0; row < list.count(); ++row) names.push_back(list.item(row)->text().toStdString());
    return names;
}

TTexts TCatalogueTest::ShownGames() {
    TTexts names;
    for (int row = 0; row < Grid.Cells().rowCount(); ++row)
        names.push_back(Grid.Cells().item(row, 0)->text().toStdString());
    return names;
}

std::string TCatalogueTest::SelectedGame() {
    const auto cells = Grid.Cells().selectedItems();
    return cells.isEmpty() ? "" : Grid.Cells().item(cells.front()->row(), 0)->text().toStdString();
}

}  // namespace zorvan
