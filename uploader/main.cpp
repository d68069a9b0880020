#include "platform/ui/application.hpp"
#include "suite/programs.hpp"
#include "uploader/upload_form.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    // The publication, which the program that started this one gave as its argument.
    zorvan::PassOnPublication(argc > 1 ? argv[1] : "");
    zorvan::Tfrm_Upload form(zorvan::PassedOnPublication());
    return application.Run(form);
}
