/*
 * Runs one orlek_helper child per load and talks to it in JSON lines through one LineExchange. A
 * load stops any earlier helper, reads adapter.json from the Resources folder, confines the
 * configured paths, starts the helper and sends it one load line. Requests are relayed as
 * hexadecimal wires only while a helper runs. Every failed exchange ends in stop(), which kills
 * the child and drops buffered bytes, so the next load starts from nothing.
 */
#include "orlek_adapter/orlek_session.h"

#include <exception>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "base/bounded_json.h"
#include "base/canonical_confinement.h"
#include "base/hex_wire.h"

namespace tavra::orlek_adapter {

namespace {

// adapter.json, read whole and parsed strictly: nothing but white space may
// follow the object, and comments are errors. A part nested deeper than
// the bound of everything read from outside is not built.
nlohmann::json readSettings(const std::filesystem::path& file) {
    const std::uintmax_t size = std::filesystem::file_size(file);
    if (size > kSettingsLimit) throw std::runtime_error("settings too large");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount can be smaller than the size found earlier when the file shrank before it was read,
    // so the text is cut to what was actually read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return base::parseBoundedJson(text, {.discardTooDeep = true});
}

// The reply's "ok"; a missing one counts as false.
bool replyOk(const nlohmann::json& reply) {
    if (!reply.is_object()) throw std::runtime_error("reply is not an object");
    const auto ok = reply.find("ok");
    // A present "ok" that is not a boolean makes get<bool> throw, which its callers treat as a
    // failed exchange.
    return ok != reply.end() && ok->get<bool>();
}

}  // namespace

OrlekSession::OrlekSession(std::filesystem::path pluginFile, Deadlines deadlines)
    : pluginFile_(std::move(pluginFile)), deadlines_(deadlines) {}

void OrlekSession::stop() noexcept {
    child_.stop();
    exchange_.clear();
}

nlohmann::json OrlekSession::exchange(const nlohmann::json& command,
                                      std::chrono::milliseconds timeout) {
    // A null handler means no host operations are served: the helper gets one line and its reply
    // ends the transaction.
    return exchange_.transact(child_, exchange_.encode(command), plugins::Deadline::after(timeout),
                              nullptr);
}

bool OrlekSession::load() {
    // Stopping first means a second load never leaves an older helper running next to the new one.
    stop();
    if (pluginFile_.empty()) return false;
    try {
        // Only std::exception is caught here; anything else reaches loadExport, which stops the
        // session itself.
        if (replyOk(exchange(startEngine(), deadlines_.load))) return true;
    } catch (const std::exception&) {
        // Every failure of a load has the same outcome: no engine.
    }
    // The helper may already be running when startEngine succeeded but the exchange failed or the
    // engine said no.
    stop();
    return false;
}

nlohmann::json OrlekSession::startEngine() {
    const std::filesystem::path resources =
        std::filesystem::canonical(pluginFile_.parent_path() / ".." / "Resources");
    const nlohmann::json settings = readSettings(resources / "adapter.json");
    if (settings.value("engine", std::string()) != "orlek") {
        throw std::runtime_error("not an orlek adapter");
    }
    const std::filesystem::path payload = base::confinePath(
        resources, settings.value("payload", std::string("payload")), kResourceRules);
    const std::filesystem::path library = base::confinePath(
        resources, settings.value("engine_library", std::string("liborlek.dylib")), kResourceRules);
    const std::filesystem::path program =
        base::confinePath(resources, "orlek_helper", kResourceRules);
    // The child is started only after every path was confined, so a bad adapter.json never starts
    // a helper.
    child_ = plugins::EngineChild::start(program, payload, "spawn failed");
    // Sent with absolute paths: the library and payload as confined under Resources.
    return {{"cmd", "load"}, {"library", library.string()}, {"root", payload.string()}};
}

std::optional<std::string> OrlekSession::request(const char* bytes, long length) {
    // A length of 0 or a negative length is refused before it is cast; 8,388,609 bytes is one past
    // kRequestLimit. None of these stop the helper.
    if (bytes == nullptr || length < 1 || static_cast<unsigned long>(length) > kRequestLimit ||
        !child_.running()) {
        return std::nullopt;
    }
    try {
        const nlohmann::json reply = exchange(
            {{"cmd", "request"},
             {"wire",
              base::encodeHexWire(std::string_view(bytes, static_cast<std::size_t>(length)))}},
            deadlines_.request);
        // A refusal leaves the helper running for later requests.
        if (!replyOk(reply)) return std::nullopt;
        // A reply with "ok" true but no text "wire", or a wire that does not decode, throws and so
        // stops the helper.
        return base::decodeHexWire(reply.at("wire").get_ref<const std::string&>(),
                                      "invalid wire");
    } catch (const std::exception&) {
        stop();
        return std::nullopt;
    }
}

void OrlekSession::unload() {
    if (child_.running()) {
        try {
            // The reply is ignored; only the chance to unload matters.
            exchange({{"cmd", "unload"}}, deadlines_.unload);
        } catch (const std::exception&) {
            // The helper is stopped below whatever happened.
        }
    }
    stop();
}

}  // namespace tavra::orlek_adapter
