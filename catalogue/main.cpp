#include "catalogue/data_module.hpp"
#include "catalogue/database_messages.hpp"
#include "catalogue/main_form.hpp"
#include "engine/engine.hpp"
#include "platform/ui/application.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    const kes::TKESEngine engine;
    zorvan::TCatalogueDialogs dialogs;
    zorvan::Tdm dm;
    zorvan::Tfrm_main form(dm);
    return application.Run(form);
}
