// Snapshots as the bridge sends them, for the tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tavra::testing {

inline nlohmann::json playerInstance(const std::string& id, const std::string& status,
                                     const std::string& file, const std::string& title = "Song") {
    return {{"id", id},
            {"getstatus", status},
            {"getplayfile", file},
            {"getfilename", file},
            {"gettitle", title}};
}

inline nlohmann::json snapshotObject(const nlohmann::json& instances, const std::string& session = "s1") {
    return {{"protocol", "tavra-zuril-dde/1"}, {"session", session}, {"instances", instances}};
}

// The compact text of a snapshot, without the LF.
inline std::string snapshotText(const nlohmann::json& instances, const std::string& session = "s1") {
    return snapshotObject(instances, session).dump();
}

// The two requests a host sends on its periodic event.
inline const std::string kSecondChangeGet = "GET PLUGIN/2.0\r\nID: OnSecondChange\r\n\r\n";
inline const std::string kSecondChangeNotify = "NOTIFY PLUGIN/2.0\r\nID: OnSecondChange\r\n\r\n";

inline const std::string kNoContent = "PLUGIN/2.0 204 No Content\r\nCharset: UTF-8\r\n\r\n";
inline const std::string kBadRequest = "PLUGIN/2.0 400 Bad Request\r\nCharset: UTF-8\r\n\r\n";

inline std::string scriptAnswer(const std::string& script) {
    return "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nScript: " + script + "\r\n\r\n";
}

inline std::string errorAnswer(const std::string& code) {
    return "PLUGIN/2.0 503 Service Unavailable\r\nCharset: UTF-8\r\nX-Tavra-Error: " + code + "\r\n\r\n";
}

}  // namespace tavra::testing
