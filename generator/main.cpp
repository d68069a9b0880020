#include "generator/html_form.hpp"
#include "platform/ui/application.hpp"
#include "suite/programs.hpp"

int main(int argc, char** argv) {
    platform::TApplication application(argc, argv, "Zorvan");
    // The publication, which the program that started this one gave as its argument.
    zorvan::PassOnPublication(argc > 1 ? argv[1] : "");
    zorvan::Tfrm_html form(zorvan::PassedOnPublication());
    return application.Run(form);
}
