// The language server: the protocol's requests and notifications, the open documents,
// and the songs checked as they change, their diagnostics published.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "bvxlsp/documents.h"
#include "bvxlsp/song_view.h"

class Server {
  public:
    // `send` puts one message's body on the stream to the editor.
    explicit Server(std::function<void(std::string_view)> send) : send_(std::move(send)) {}

    // Handles one message. Bad input of any kind gets the protocol's error answer, or
    // is passed over where the protocol wants no answer.
    void handle(std::string_view body);

    // Whether sources changed since their songs were last checked.
    bool has_due() const { return !due_.empty(); }
    // Checks the songs of the changed sources and publishes their diagnostics.
    void check_due();

    // After `exit`: the status the process ends with.
    bool ended() const { return ended_; }
    int exit_status() const { return shut_down_ ? 0 : 1; }

  private:
    void request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
    void notification(const std::string& method, const nlohmann::json& params);
    nlohmann::json answer(const std::string& method, const nlohmann::json& params);
    nlohmann::json initialize(const nlohmann::json& params);

    void open(const nlohmann::json& params);
    void change(const nlohmann::json& params);
    void close(const nlohmann::json& params);

    // The open document a request names, its song's view and its source there; throws
    // the error answer for a document that is not open.
    struct Target {
        const Document* document;
        std::shared_ptr<const SongView> song;
        const SongSource* source;
        int64_t line;  // 1-based
        std::size_t byte;
    };
    Target target(const nlohmann::json& params, bool with_position);

    // Marks the source `path` for a check; the project file, every open source.
    void mark_due(const std::string& path);
    void check(const std::string& path);
    void publish(const SongView& song, const std::string& checked_path);
    nlohmann::json range_json(const SongSource& source, int64_t line, std::size_t start,
                              std::size_t end) const;
    nlohmann::json location_json(const SourceRange& range, const SongView& song) const;

    void send(const nlohmann::json& message);
    void send_error(const nlohmann::json& id, int code, const std::string& text);

    std::function<void(std::string_view)> send_;
    DocumentStore documents_;
    SourceTexts texts_;  // the open documents' texts, by path
    PositionEncoding encoding_ = PositionEncoding::utf16;
    bool initialized_ = false;
    bool shut_down_ = false;
    bool ended_ = false;
    std::set<std::string> due_;  // paths of open sources changed since their last check
    // The latest check of each source's song, by path.
    std::map<std::string, std::shared_ptr<const SongView>> songs_;
    std::set<std::string> published_;  // URIs whose last diagnostics were not empty
};

// Serves the editor on the two descriptors until `exit` or the end of the input; gives
// the exit status: 0 after `shutdown`, else 1.
int run_server(int input, int output);
