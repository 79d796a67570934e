#include "vemu_plugin_fixture.h"

namespace tavra::testing {

void VemuPluginFixture::addSaoriBackends(nlohmann::json& settings) const {
    bundle.copyResource(programs::saoriBackend(), "saori/saori_test.so");
    bundle.copyResource(programs::saoriShortNames(), "saori/saori_short.so");
    bundle.copyResource(programs::saoriLoadFails(), "saori/saori_load_fails.so");
    bundle.copyResource(programs::saoriNoRequest(), "saori/saori_no_request.so");
    // Keys are the module names a request may use, and values are paths relative to Resources. The
    // last two entries point at a file that is never copied and at a path outside Resources, so
    // tests can reach those failure cases.
    settings["saori_backends"] = {{"saori/test.dll", "saori/saori_test.so"},
                                  {"saori/short.dll", "saori/saori_short.so"},
                                  {"saori/loadfails.dll", "saori/saori_load_fails.so"},
                                  {"saori/norequest.dll", "saori/saori_no_request.so"},
                                  {"saori/missing.dll", "saori/not_there.so"},
                                  {"saori/outside.dll", "../outside.so"}};
}

void VemuPluginFixture::addWebHelper(nlohmann::json& settings, const std::string& mode) const {
    bundle.copyResource(programs::standInWebHelper(), "web_helper");
    // The mode text lives in the ghost folder, and tests choose the helper's behaviour through it
    // ("ready" by default, or modes such as "split" or "silent").
    bundle.writeResource("ghost/web_helper.mode", mode);
    settings["qev_http_helper"] = "web_helper";
}

std::string saoriOperation(const std::string& operation, const std::string& module,
                           const std::string& request) {
    // dump() without indentation gives a single line with keys in sorted order. The CRLFs of
    // `request` are escaped as \r\n, so a whole SAORI request fits in one header value.
    return nlohmann::json{
        {"host_op", "plugin"},
        {"params",
         {{"operation", operation},
          {"params", {{"charset", "UTF-8"}, {"module", module}, {"request", request}}}}}}
        .dump();
}

std::string executeOperation(const std::string& command, bool wait, const std::string& arguments) {
    return nlohmann::json{
        {"host_op", "execute"},
        {"params", {{"arguments", arguments}, {"command", command}, {"wait", wait}}}}
        .dump();
}

std::string saoriRequestText(const std::string& command, const std::string& argument) {
    // The trailing empty line (CRLF CRLF) ends the SAORI message.
    return "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\nArgument0: " + command +
           "\r\nArgument1: " + argument + "\r\n\r\n";
}

}  // namespace tavra::testing
