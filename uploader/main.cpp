#include "platform/ui/application.hpp"
#include "uploader/upload_form.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    zorvan::Tfrm_Upload form;
    return application.Run(form);
}
