#include "generator/html_form.hpp"
#include "platform/ui/application.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    zorvan::Tfrm_html form;
    return application.Run(form);
}
