#include "platform/ui/application.hpp"
#include "restore/restore_form.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    zorvan::Tfrm_restore form;
    return application.Run(form);
}
