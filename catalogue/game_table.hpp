#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dataset/data_set.hpp"

// What the catalogue knows about a table of games, and does to the active record of one.

namespace zorvan {

namespace column {
inline constexpr const char* Name = "Název";
inline constexpr const char* Description = "Popis";
inline constexpr const char* Instructions = "Instrukce";
inline constexpr const char* Width = "Šířka";
inline constexpr const char* Height = "Výška";
inline constexpr const char* SmallPreview = "Malý náhled";
inline constexpr const char* MediumPreview = "Střední náhled";
inline constexpr const char* LargePreview = "Velký náhled";
/// The web address of the game's archive.
inline constexpr const char* Url = "File";
/// The game itself: a ZIP archive.
inline constexpr const char* Archive = "swf";
/// The name of the game's folder, here and on the server.
inline constexpr const char* Folder = "Folder";
inline constexpr const char* ArchiveName = "zip_name";
inline constexpr const char* ArchiveSize = "zip_size";
inline constexpr const char* Number = "Inc";
}  // namespace column

/// What "Vytvořit" runs: the layout of every game table. install/sql/games.sql gives the installed tables the same.
inline constexpr const char* CreateGameTableStatement = R"(CREATE TABLE 'New_Tab' (
  Název VARCHAR(25),
  Popis MEMO BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  Instrukce MEMO BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  Šířka INTEGER,
  Výška INTEGER,
  'Malý náhled' BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  'Střední náhled' BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  'Velký náhled' BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  File VARCHAR(70),
  swf BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,
  Folder VARCHAR(20),
  zip_name VARCHAR(30),
  zip_size VARCHAR(20),
  Inc AUTOINC,
 PRIMARY KEY IndexName (Název, Inc)
);)";

/// The six tables that come with the installation, which cannot be renamed or dropped.
inline constexpr std::array<const char*, 6> ProtectedTables = {"A-D", "E-H", "I-L", "M-P", "Q-T", "U-Z"};

/// The name that "Vytvořit" gives a new table.
inline constexpr const char* NewTableName = "New_Tab";

/// Why a table cannot be made or renamed: the name is another table's. `command` is "vytvořit" or "přejmenovat".
std::string TableNameTaken(std::string_view command, std::string_view tableName);

/// Creates the empty game table "New_Tab" in the games database.
void CreateGameTable();

/// Whether the table is one of the six that come with the installation. Letter case counts.
bool IsProtectedTable(std::string_view tableName);

/// Adds the active game of `source` to `target`, under a new number.
void Copy_tab(const platform::TDataSet& source, platform::TDataSet& target);

/// Begins an edit of the active game; false when the table has none. After a refusal the games are read again, so that
/// one that another program has changed can be edited at the next try.
bool EditGame(platform::TDataSet& table);

/// Whether there is an archive to publish. This reads none of its bytes.
bool HoldsArchive(const platform::TDataSet& table);
/// Whether the record says that its archive has been downloaded. A game without a description never counts as such.
bool IsArchiveStored(const platform::TDataSet& table);

/// These change the archive, its name and its size together and post the record. After a failure it is as it was.
void StoreDownload(platform::TDataSet& table, const std::filesystem::path& file);
void ClearArchive(platform::TDataSet& table);

/// What "Opravit položku v databázi" asks before ClearArchive: which archive goes, and whether the record's address
/// can bring it back.
std::string ClearArchiveQuestion(const platform::TDataSet& table);
/// What "Smazat" asks before the table goes with its games.
std::string DropTableQuestion(std::string_view tableName, std::int64_t gameCount);

/// "1,5 KB", "1024 bytů".
std::string FormatByteSize(std::int64_t count);

}  // namespace zorvan
