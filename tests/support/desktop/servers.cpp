#include "tests/support/desktop/servers.hpp"

#include <cstdlib>

namespace test {

TFtpServer::TFtpServer()
    : FProcess({Python, SCRIPT_FOLDER "/ftp_server.py", Root(), FAccount.UserName, FAccount.Password}),
      FPort("ZORVAN_FTP_PORT", FProcess.ReadLine()) {
    FAccount.Port = std::stoi(std::getenv("ZORVAN_FTP_PORT"));
}

THttpServer::THttpServer() : FProcess({Python, SCRIPT_FOLDER "/http_server.py", Root()}), FPort(FProcess.ReadLine()) {}

}  // namespace test
