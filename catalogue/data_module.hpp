#pragma once

#include "engine/engine.hpp"
#include "platform/dataset/data_source.hpp"
#include "suite/settings.hpp"

namespace zorvan {

/// The catalogue's two databases and the datasets on them. Each database closes with its last open dataset, and opens
/// again with the next. It must outlive the forms.
struct Tdm {
    Tdm();

    /// These do nothing when the database is open on that file already.
    void OpenGamesDatabase(const TDatabaseSettings& settings);
    /// Opens ftp_tab too. The file is read-only, and db_ftp.ReadOnly true, while another program has it open.
    void OpenFtpDatabase();
    /// Closes ftp_tab, and with it the file, so that another catalogue can save the settings.
    void CloseFtpDatabase();

    /// The games. Other processes may have them open at the same time.
    kes::TKESDatabase db;
    /// The game table that is shown.
    kes::TKESTable tab;
    platform::TDataSource ds;
    /// The target of a copy or a move.
    kes::TKESTable tab_copy;

    /// The FTP access data, in the first row of ftp_tab. In single-user mode the first program to open the file is the
    /// only one that can change it, so it is open only while it is used.
    kes::TKESDatabase db_ftp;
    kes::TKESTable ftp_tab;
    platform::TDataSource ds_ftp;
};

}  // namespace zorvan
