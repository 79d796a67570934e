/*
 * Serves the host-operation lines the engine sends while the plug-in waits for a reply. Each
 * answer() dispatches on "host_op" to the web helper start or to a SAORI back-end and builds the
 * JSON answer sent back. Anything not served goes through refuse(), which sets the unavailable
 * flag that the session reads after the transaction to fail the load or request in progress.
 * Back-ends are opened on first use and the web helper is started once, both living until stop.
 */
#include "vemu_adapter/host_operations.h"

#include <exception>

#include "base/canonical_confinement.h"
#include "vemu_adapter/plugin_charset.h"
#include "vemu_adapter/vemu_limits.h"

namespace tavra::vemu_adapter {

namespace {

constexpr const char* kServerCommand = "localweb/qev_server.exe";

std::string withSlashes(std::string text) {
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

bool successfulSaoriAnswer(const std::string& answer) {
    // rfind at position 0 is a prefix test: "SAORI/1.0 200 OK" passes, "SAORI/1.0 400" does not.
    return answer.rfind("SAORI/1.0 200", 0) == 0 || answer.rfind("SAORI/1.0 204", 0) == 0;
}

}  // namespace

nlohmann::json HostOperations::answer(const nlohmann::json& line, const nlohmann::json& settings,
                                      const std::filesystem::path& resources) {
    const std::string operation = line.value("host_op", std::string());
    // A missing "params" makes at() throw, which ends the whole exchange instead of refusing.
    if (operation == "execute") return execute(line.at("params"), settings, resources);
    if (operation == "plugin") return plugin(line.at("params"), settings, resources);
    return refuse();
}

nlohmann::json HostOperations::refuse() {
    unavailable_ = true;
    return {
        {"error", "host operation unavailable in plugin adapter"}, {"ok", false}, {"status", 501}};
}

// Only the ghost's own server program may be started, and only as the local
// web helper, detached and without arguments.
nlohmann::json HostOperations::execute(const nlohmann::json& params, const nlohmann::json& settings,
                                       const std::filesystem::path& resources) {
    if (params.value("wait", false)) return refuse();
    // Any argument at all is refused.
    if (!params.value("arguments", std::string()).empty()) return refuse();
    if (!settings.contains("qev_http_helper")) return refuse();
    const std::filesystem::path ghost = base::confinePath(
        resources, settings.at("load").at("ghost_root").get<std::string>(), kPackageRules);
    const std::string command = withSlashes(params.value("command", std::string()));
    // Backslashes were turned to slashes first, so "localweb\qev_server.exe" also matches; any
    // other program is refused.
    if (command != kServerCommand && command != (ghost / kServerCommand).string()) {
        return refuse();
    }
    // A helper that is already alive is not started again, and the call still reports exit code 0.
    if (!webHelper_.alive()) {
        const std::filesystem::path program = base::confinePath(
            resources, settings.at("qev_http_helper").get<std::string>(), kPackageRules);
        if (!webHelper_.start(program, ghost)) return refuse();
    }
    return {{"exit_code", 0}, {"ok", true}, {"status", 200}};
}

nlohmann::json HostOperations::plugin(const nlohmann::json& outer, const nlohmann::json& settings,
                                      const std::filesystem::path& resources) {
    const nlohmann::json& inner = outer.at("params");
    // The normalized name is the key used for both the settings table and the open back-ends.
    const std::string module = normalizeModuleName(inner.value("module", std::string()));
    const auto table = settings.find("saori_backends");
    if (table == settings.end() || !table->is_object() || !table->contains(module)) {
        return refuse();
    }
    const std::string operation = outer.value("operation", std::string());
    if (operation == "saori_unload") {
        // Handled before the open below, so an unload never opens a library it then drops.
        backends_.unload(module);
        return {{"ok", true}};
    }
    if (!backends_.loaded(module)) {
        const std::filesystem::path library =
            base::confinePath(resources, table->at(module).get<std::string>(), kPackageRules);
        if (!backends_.open(module, library)) return refuse();
    }
    if (operation == "saori_load") return {{"ok", true}};
    if (operation == "saori_request") {
        return saoriRequest(module, inner.value("request", std::string()));
    }
    return refuse();
}

nlohmann::json HostOperations::saoriRequest(const std::string& module, const std::string& request) {
    const std::optional<std::string> raw = backends_.request(module, request);
    if (!raw) return refuse();
    std::string response = codec(*raw, header(*raw, "Charset"), "UTF-8");
    // A failing SAORI answer is still passed back to the engine, but the flag makes the current
    // load or request fail with 501.
    const bool ok = successfulSaoriAnswer(response);
    if (!ok) unavailable_ = true;
    nlohmann::json answer = {
        {"ok", ok}, {"response", std::move(response)}, {"status", ok ? 200 : 501}};
    // An answer that cannot travel as one line (not UTF-8, or too long) is
    // refused like any other operation the plug-in cannot serve, so that the
    // engine stays in step and keeps running.
    try {
        // Only used as a test: the encoded line is discarded and the answer is sent later by the
        // exchange.
        exchange_.encode(answer);
    } catch (const std::exception&) {
        return refuse();
    }
    return answer;
}

}  // namespace tavra::vemu_adapter
