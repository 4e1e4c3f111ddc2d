/*
 * Answers an editor over JSON-RPC and keeps its diagnostics up to date. handle sorts a message
 * into a request or a notification. Notifications change the open documents and their texts by
 * path, and only mark paths as due; check_due later builds the songs, stores one shared view under
 * the path of each source and publishes what the compiler reported. Requests about a document go
 * through target, which runs the due checks first, so that answers fit the latest text. run_server
 * drives this from one loop and puts checks off while more input is waiting. Lines in views and
 * records count from 1 and those of the protocol from 0, so the code converts wherever the two
 * meet.
 */
#include "bvxlsp/server.h"

#include <filesystem>
#include <new>

#include "bvxlsp/features.h"
#include "bvxlsp/framing.h"
#include "bvxlsp/messages.h"
#include "bvxlsp/song_finder.h"
#include "bvxlsp/uri.h"
#include "report/messages.h"

using nlohmann::json;

namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// An error answer to the request being handled.
struct ErrorAnswer {
    // Thrown from any depth below request or notification: the first sends it as the answer, the
    // second drops it.
    int code;
    std::string text;
};

// The path of the document `uri`, made normal, as the songs name their sources; empty
// for a URI that names no local file.
std::string document_path(const std::string& uri) {
    const std::optional<std::string> path = path_of_uri(uri);
    // With an empty path a document is kept but gets no text by path and no check.
    if (!path || path->empty() || path->front() != '/') {
        return {};
    }
    return std::filesystem::path(*path).lexically_normal().string();
}

// A missing member, or a member of something that is no object, reads as null, so calls can be
// nested without tests between them. The result refers into the object, which must outlive it; the
// null is static for the same reason.
const json& member(const json& object, const char* name) {
    static const json kNone;
    if (!object.is_object()) {
        return kNone;
    }
    const auto found = object.find(name);
    return found == object.end() ? kNone : *found;
}

std::string string_member(const json& object, const char* name) {
    const json& value = member(object, name);
    // A missing member is null and so fails here like one of a wrong type; the answer names the
    // member.
    if (!value.is_string()) {
        throw ErrorAnswer{kInvalidParams,
                          message_text(lsp_msg::invalid_params, {std::string(name)})};
    }
    return value.get<std::string>();
}

int64_t integer_member(const json& object, const char* name) {
    const json& value = member(object, name);
    // A number written with a fraction, such as 1.0, is a float to the library and is refused.
    if (!value.is_number_integer()) {
        throw ErrorAnswer{kInvalidParams,
                          message_text(lsp_msg::invalid_params, {std::string(name)})};
    }
    return value.get<int64_t>();
}

Position position_of(const json& value) {
    return {integer_member(value, "line"), integer_member(value, "character")};
}

int severity_of(const std::string& severity) {
    if (severity == "error") {
        return 1;
    }
    // In the protocol 2 is a warning and 3 information; a note, like any other word, becomes
    // information.
    return severity == "warning" ? 2 : 3;
}

// The most diagnostics a document is given: an editor shows no more to any use.
constexpr std::size_t kMaxDiagnostics = 1000;

// The end of the word that begins at `start`: where a blank, a comma or a comment
// begins.
std::size_t word_end(std::string_view line, std::size_t start) {
    // A start that is itself on a blank, comma or semicolon gives an empty word; publish widens
    // that to one byte.
    const std::size_t end = line.find_first_of(" \t,;", start);
    return end == std::string_view::npos ? line.size() : end;
}

// A document larger than any source the compiler reads: no build reads it to its end,
// so none is run; its one diagnostic says what bvxc says of such a source.
SongView oversized_view(const std::string& path) {
    SongView view;
    view.checked.records.push_back(
        {path, 0, 0, "error", {}, record_text(msg::source_too_large, {path}), {}});
    SongSource source;
    source.path = path;
    source.starts = {0};
    source.first_pieces = {1};
    view.sources.push_back(std::move(source));
    return view;
}

}  // namespace

void Server::send(const json& message) {
    // Messages can quote bytes of a source that are no UTF-8. The library's default is to throw on
    // them; with replace they go out as U+FFFD and the message is still sent.
    send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::send_error(const json& id, int code, const std::string& text) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

void Server::handle(std::string_view body) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of being
    // thrown.
    const json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        send_error(nullptr, kParseError, message_text(lsp_msg::parse_error, {}));
        return;
    }
    const json& id = member(message, "id");
    const json& method = member(message, "method");
    // member gives null both for an absent id and for a null one, so presence is asked apart:
    // without an id the message is a notification, with a null id it is refused.
    const bool has_id = message.is_object() && message.contains("id");
    // An array of messages is no object and is refused here as a whole.
    if (!message.is_object() || !method.is_string() ||
        (has_id && !id.is_string() && !id.is_number_integer())) {
        if (message.is_object() && !message.contains("method") &&
            (message.contains("result") || message.contains("error"))) {
            return;  // the answer to a request of ours: the server sends none
        }
        // A usable id is given back even when the rest is bad: id 7 with a numeric method is
        // answered to 7, while id 1.5 is answered to null.
        send_error(has_id && (id.is_string() || id.is_number_integer()) ? id : json(nullptr),
                   kInvalidRequest, message_text(lsp_msg::invalid_request, {}));
        return;
    }
    const json& params = member(message, "params");
    if (has_id) {
        request(id, method.get<std::string>(), params);
    } else {
        notification(method.get<std::string>(), params);
    }
}

void Server::request(const json& id, const std::string& method, const json& params) {
    // Before initialize the position encoding isn't agreed on, so every other request is refused.
    // After shutdown initialize is refused as well; shutdown itself still gets its answer, because
    // the flag is set after this test.
    if (!initialized_ && method != "initialize") {
        send_error(id, kServerNotInitialized, message_text(lsp_msg::not_initialized, {}));
        return;
    }
    if (shut_down_) {
        send_error(id, kInvalidRequest, message_text(lsp_msg::shut_down, {}));
        return;
    }
    // Whatever goes wrong in answer becomes an error answer, so the editor isn't left waiting for
    // this id. ErrorAnswer is no std::exception and needs its own handler; the two narrower
    // library types must stand before std::exception, which would catch them too.
    try {
        json result = answer(method, params);
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    } catch (const ErrorAnswer& error) {
        send_error(id, error.code, error.text);
    } catch (const json::exception& error) {
        send_error(id, kInvalidParams, message_text(lsp_msg::invalid_params, {error.what()}));
    } catch (const std::bad_alloc&) {
        send_error(id, kInternalError, message_text(lsp_msg::internal_error, {"out of memory"}));
    } catch (const std::exception& error) {
        send_error(id, kInternalError, message_text(lsp_msg::internal_error, {error.what()}));
    }
}

void Server::notification(const std::string& method, const json& params) {
    // Tested before the state below, so that exit also works before initialize and after shutdown.
    if (method == "exit") {
        ended_ = true;
        return;
    }
    if (!initialized_ || shut_down_) {
        return;  // dropped, as the protocol says
    }
    // A notification has no id to answer, so bad parameters and a lack of memory end quietly here.
    try {
        if (method == "textDocument/didOpen") {
            open(params);
        } else if (method == "textDocument/didChange") {
            change(params);
        } else if (method == "textDocument/didClose") {
            close(params);
        } else if (method == "textDocument/didSave" ||
                   method == "workspace/didChangeWatchedFiles") {
            // A file on disk changed: the songs that read it from there are checked again.
            for (const auto& [uri, document] : documents_.all()) {
                // The parameters are not read: whichever file changed, all open documents are
                // marked. Should the project file be among them, mark_due marks the open sources
                // in its place.
                mark_due(document.path);
            }
        }
        // Other notifications, `$/` ones included, are passed over.
    } catch (const ErrorAnswer&) {
    } catch (const json::exception&) {
    } catch (const std::bad_alloc&) {
    }
}

json Server::answer(const std::string& method, const json& params) {
    if (method == "initialize") {
        return initialize(params);
    }
    if (method == "shutdown") {
        // From here on requests are refused and notifications other than exit are dropped.
        shut_down_ = true;
        return nullptr;
    }
    if (method == "textDocument/hover") {
        const Target at = target(params, true);
        const std::optional<Hover> found = hover(*at.song, *at.source, at.line, at.byte);
        if (!found) {
            // Null is the protocol's answer for no hover; it is a result, not an error.
            return nullptr;
        }
        return {{"contents", {{"kind", "markdown"}, {"value", found->text}}},
                {"range",
                 range_json(*at.source, found->range.line, found->range.start, found->range.end)}};
    }
    if (method == "textDocument/definition" || method == "textDocument/references") {
        const Target at = target(params, true);
        // The type is tested before get, which throws for anything but a boolean; a missing flag
        // counts as false. Only references uses it.
        const bool with_definition =
            member(member(params, "context"), "includeDeclaration").is_boolean() &&
            member(member(params, "context"), "includeDeclaration").get<bool>();
        const std::vector<SourceRange> places =
            method == "textDocument/definition"
                ? definition(*at.song, *at.source, at.line, at.byte)
                : references(*at.song, *at.source, at.line, at.byte, with_definition);
        json locations = json::array();
        for (const SourceRange& place : places) {
            locations.push_back(location_json(place, *at.song));
        }
        return locations;
    }
    if (method == "textDocument/completion") {
        const Target at = target(params, true);
        json items = json::array();
        for (const Completion& item : completion(*at.song, *at.source, at.line, at.byte)) {
            // Completion item kinds: keyword, value, class, reference.
            constexpr int kKinds[] = {14, 12, 7, 18};
            // The table is indexed by the enumerator's value, so its order must follow the kinds
            // of Completion.
            items.push_back({{"label", item.label},
                             {"kind", kKinds[static_cast<int>(item.kind)]},
                             {"detail", item.detail}});
        }
        return {{"isIncomplete", false}, {"items", std::move(items)}};
    }
    if (method == "textDocument/documentSymbol") {
        const Target at = target(params, false);
        json found = json::array();
        for (const Symbol& symbol : symbols(*at.song, *at.source)) {
            // The range has to reach the end of the last line, whose length is counted in the
            // agreed encoding.
            const std::string_view last = at.source->line(symbol.last_line);
            found.push_back({{"name", symbol.name},
                             {"detail", symbol.detail},
                             {"kind", symbol.is_block ? 12 : 5},  // function, class
                             {"range",
                              {{"start", {{"line", symbol.line - 1}, {"character", 0}}},
                               {"end",
                                {{"line", symbol.last_line - 1},
                                 {"character", character_of(last, last.size(), encoding_)}}}}},
                             {"selectionRange",
                              range_json(*at.source, symbol.line, symbol.start, symbol.end)}});
        }
        return found;
    }
    throw ErrorAnswer{kMethodNotFound, message_text(lsp_msg::unknown_method, {method})};
}

json Server::initialize(const json& params) {
    const json& encodings =
        member(member(member(params, "capabilities"), "general"), "positionEncodings");
    // UTF-16 is the protocol's default and holds for an editor that lists nothing; UTF-8 is taken
    // wherever it stands in the list, whatever the editor put first.
    encoding_ = PositionEncoding::utf16;
    if (encodings.is_array()) {
        for (const json& encoding : encodings) {
            if (encoding == "utf-8") {
                encoding_ = PositionEncoding::utf8;
            }
        }
    }
    initialized_ = true;
    // The encoding named here is the one all later columns are read and written in. Change 1 asks
    // the editor for the whole text at each change, though change also takes ranges.
    return {{"capabilities",
             {{"positionEncoding", encoding_ == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync",
               {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
              {"hoverProvider", true},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"completionProvider", {{"triggerCharacters", {" "}}}},
              {"documentSymbolProvider", true}}},
            {"serverInfo", {{"name", "bvxlsp"}, {"version", BVXC_VERSION}}}};
}

void Server::open(const json& params) {
    const json& item = member(params, "textDocument");
    const std::string uri = string_member(item, "uri");
    std::string text = string_member(item, "text");
    const json& version = member(item, "version");
    const std::string path = document_path(uri);
    // A URI opened twice without a close replaces its document, so the text kept for the earlier
    // one goes first.
    if (const Document* earlier = documents_.find(uri); earlier != nullptr) {
        texts_.erase(earlier->path);
    }
    if (!path.empty()) {
        // Copied here because the text is moved into the document below; the two must hold the
        // same bytes, as checks read this one and positions are looked up in the other.
        texts_[path] = text;
        mark_due(path);
    }
    documents_.open(uri, path, std::move(text),
                    version.is_number_integer() ? version.get<int64_t>() : 0);
}

void Server::change(const json& params) {
    const json& item = member(params, "textDocument");
    const std::string uri = string_member(item, "uri");
    const json& given = member(params, "contentChanges");
    if (!given.is_array()) {
        return;
    }
    // All changes are read before one is applied, so a malformed entry throws while the document
    // is still untouched.
    std::vector<Change> changes;
    for (const json& each : given) {
        Change change;
        change.text = string_member(each, "text");
        const json& range = member(each, "range");
        // Without a range the change carries the whole new text.
        if (range.is_object()) {
            change.range =
                std::pair(position_of(member(range, "start")), position_of(member(range, "end")));
        }
        changes.push_back(std::move(change));
    }
    const json& version = member(item, "version");
    const Document* document = documents_.find(uri);
    if (document == nullptr ||
        !documents_.change(uri, changes, version.is_number_integer() ? version.get<int64_t>() : 0,
                           encoding_)) {
        return;  // a change of no open document, or out of its range: passed over
    }
    if (!document->path.empty()) {
        // The pointer was found before the change, so this relies on the document being changed in
        // place; its text is the new one now.
        texts_[document->path] = document->text;
        mark_due(document->path);
    }
}

void Server::close(const json& params) {
    const std::string uri = string_member(member(params, "textDocument"), "uri");
    const Document* document = documents_.find(uri);
    if (document == nullptr) {
        return;
    }
    // Copied, since the document may be gone after the close on the next line.
    const std::string path = document->path;
    documents_.close(uri);
    // The text must go before the next check, or the song would still be built from the editor's
    // copy.
    texts_.erase(path);
    due_.erase(path);
    if (std::filesystem::path(path).filename() == kProjectFileName) {
        mark_due(path);  // the sources read it from its file now
    }
    // The other open sources of its song read it from its file now.
    if (const auto song = songs_.find(path); song != songs_.end()) {
        for (const SongSource& source : song->second->sources) {
            // Only sources that are open are marked; this needs the song's view, so the entry is
            // erased after the loop.
            if (source.path != path && texts_.contains(source.path)) {
                due_.insert(source.path);
            }
        }
    }
    songs_.erase(path);
    published_.erase(uri);
    {
        // An empty list takes the closed document's diagnostics off the editor's screen.
        send({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    }
}

Server::Target Server::target(const json& params, bool with_position) {
    // Must come first: a change only marks its path, and until the check has run songs_ holds the
    // view of the earlier text.
    check_due();
    const std::string uri = string_member(member(params, "textDocument"), "uri");
    const Document* document = documents_.find(uri);
    if (document == nullptr) {
        throw ErrorAnswer{kInvalidParams, message_text(lsp_msg::not_open, {uri})};
    }
    const auto song = songs_.find(document->path);
    // A document that no check put into a song, such as an open project file, gets the same error
    // as one that isn't open.
    if (song == songs_.end() || song->second->find(document->path) == nullptr) {
        throw ErrorAnswer{kInvalidParams, message_text(lsp_msg::not_open, {uri})};
    }
    Target at{document, song->second, song->second->find(document->path), 0, 0};
    if (with_position) {
        const Position position = position_of(member(params, "position"));
        // A line outside the document is an error, but a character outside its line is not:
        // byte_of moves it to the nearer end, and past_end is not looked at.
        if (position.line < 0 || static_cast<uint64_t>(position.line) >= document->starts.size()) {
            throw ErrorAnswer{kInvalidParams, message_text(lsp_msg::invalid_params, {"position"})};
        }
        bool past_end = false;
        at.line = position.line + 1;
        at.byte = byte_of(document->line(static_cast<std::size_t>(position.line)),
                          position.character, encoding_, past_end);
    }
    return at;
}

void Server::mark_due(const std::string& path) {
    if (path.empty()) {
        return;
    }
    if (std::filesystem::path(path).filename() != kProjectFileName) {
        // Marking does no work itself, so a burst of changes stays cheap until check_due runs.
        due_.insert(path);
        return;
    }
    // The project file is no source: every open source may belong to another song now.
    for (const auto& [uri, document] : documents_.all()) {
        if (!document.path.empty() &&
            std::filesystem::path(document.path).filename() != kProjectFileName) {
            due_.insert(document.path);
        }
    }
}

void Server::check_due() {
    // The set is read afresh each time, because check takes out the other sources of the song it
    // has built.
    while (!due_.empty()) {
        const std::string path = *due_.begin();
        // Taken out before the check, so that a check that runs out of memory isn't tried again in
        // this loop without end.
        due_.erase(due_.begin());
        check(path);
    }
}

void Server::check(const std::string& path) {
    ProjectFileProblems project;
    std::shared_ptr<SongView> view;
    try {
        const auto open = texts_.find(path);
        // Only a text open in the editor is measured here.
        if (open != texts_.end() && open->second.size() > kMaxSourceSize) {
            view = std::make_shared<SongView>(oversized_view(path));
        } else {
            const Song song = find_song(path, texts_, project);
            view = std::make_shared<SongView>(view_song(check_song(song, texts_), texts_));
        }
    } catch (const std::bad_alloc&) {
        // The earlier view, if there is one, stays in songs_ and goes on answering requests.
        return;  // checked again at its next change
    }
    for (const SongSource& source : view->sources) {
        // One build covers all the song's sources: with an instrument source and two tracks due,
        // the first check clears all three marks and gives them the same view.
        due_.erase(source.path);
        songs_[source.path] = view;
    }
    // The source may be none of the song's sources where a run names it as an output.
    if (view->find(path) == nullptr) {
        songs_.erase(path);
    }
    publish(*view, path);
    if (!project.path.empty()) {
        json diagnostics = json::array();
        for (const ProjectProblem& problem : project.problems) {
            diagnostics.push_back({{"range",
                                    {{"start", {{"line", problem.line - 1}, {"character", 0}}},
                                     {"end", {{"line", problem.line}, {"character", 0}}}}},
                                   {"severity", 1},
                                   {"source", "bvxlsp"},
                                   {"message", problem.text}});
        }
        const std::string uri = uri_of_path(project.path);
        // An empty list is sent only when one with problems went out before, to clear it.
        if (!diagnostics.empty() || published_.contains(uri)) {
            (diagnostics.empty() ? published_.erase(uri) : (published_.insert(uri), 0));
            send({{"jsonrpc", "2.0"},
                  {"method", "textDocument/publishDiagnostics"},
                  {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}});
        }
    }
}

json Server::range_json(const SongSource& source, int64_t line, std::size_t start,
                        std::size_t end) const {
    const std::string_view text = source.line(line);
    const int64_t number = std::max<int64_t>(line - 1, 0);
    return {{"start", {{"line", number}, {"character", character_of(text, start, encoding_)}}},
            {"end", {{"line", number}, {"character", character_of(text, end, encoding_)}}}};
}

json Server::location_json(const SourceRange& range, const SongView& song) const {
    const SongSource* source = song.find(range.path);
    // A file that isn't among the song's sources has no text here to count columns in, so the
    // location is its start.
    return {{"uri", uri_of_path(range.path)},
            {"range", source != nullptr ? range_json(*source, range.line, range.start, range.end)
                                        : json{{"start", {{"line", 0}, {"character", 0}}},
                                               {"end", {{"line", 0}, {"character", 0}}}}}};
}

void Server::publish(const SongView& song, const std::string& checked_path) {
    std::map<std::string, json> by_path;
    for (const SongSource& source : song.sources) {
        // Each source gets a list even if no record names it, so that diagnostics of an earlier
        // check are cleared below.
        by_path[source.path] = json::array();
    }
    // The source that was checked takes the records without a place of their own; if the song
    // doesn't read it, the song's first source does.
    const SongSource* first = song.find(checked_path);
    if (first == nullptr && !song.sources.empty()) {
        first = &song.sources.front();
    }
    if (first == nullptr) {
        return;
    }
    if (!song.checked.song.assumed.empty()) {
        by_path[first->path].push_back({{"range", range_json(*first, 1, 0, 0)},
                                        {"severity", 3},
                                        {"source", "bvxlsp"},
                                        {"message", song.checked.song.assumed}});
    }
    const SongSource* last_place = first;
    for (const Record& record : song.checked.records) {
        const SongSource* source = song.find(record.file);
        if (source == nullptr) {
            // No source line: the output, the run or the song as a whole; a note goes
            // with the error it follows.
            source = record.severity == "note" ? last_place : first;
        }
        const bool has_place = source->path == record.file && record.line > 0;
        // The record's line has to be turned into a line of the document before its text and
        // columns can be used.
        const int64_t line = has_place ? source->line_of_piece(record.line) : 1;
        const std::string_view text = has_place ? source->line(line) : std::string_view();
        std::size_t start = 0;
        std::size_t end = 0;
        if (has_place && record.column > 0) {
            // Columns count from 1 and may lie past the line, so they are held to its end. In "ab
            // cd,ef" column 4 gives bytes 3 to 5, the word; column 6, the comma, has an empty word
            // and gives 5 to 6.
            start = std::min(static_cast<std::size_t>(record.column - 1), text.size());
            end = std::max(word_end(text, start), std::min(start + 1, text.size()));
        } else if (has_place) {
            // Without a column the whole statement is marked, but not the blanks around it: words
            // of two bytes at 2 and 5 give the range 2 to 7.
            const std::vector<WordAt> words = line_words(text);
            if (!words.empty()) {
                start = words.front().start;
                end = words.back().start + words.back().text.size();
            }
        }
        std::string message = record.text;
        if (!record.hint.empty()) {
            message += " (" + record.hint + ")";
        }
        json& diagnostics = by_path[source->path];
        if (diagnostics.size() >= kMaxDiagnostics) {
            // The notice makes the list one longer than the limit, so it is added once: the first
            // record past 1000 adds it, and later ones find 1001 entries and are passed over.
            if (diagnostics.size() == kMaxDiagnostics) {
                diagnostics.push_back(
                    {{"range", range_json(*source, 1, 0, 0)},
                     {"severity", 3},
                     {"source", "bvxlsp"},
                     {"message",
                      message_text(lsp_msg::more_diagnostics, {std::to_string(kMaxDiagnostics)})}});
            }
            continue;
        }
        json diagnostic = {{"range", range_json(*source, line, start, end)},
                           {"severity", severity_of(record.severity)},
                           {"source", "bvxc"},
                           {"message", message}};
        if (!record.name.empty()) {
            diagnostic["code"] = record.name;
        }
        diagnostics.push_back(std::move(diagnostic));
        // Notes don't move the place, so several notes in a row stay with the error or warning
        // before them.
        if (record.severity != "note") {
            last_place = source;
        }
    }
    for (auto& [path, diagnostics] : by_path) {
        // An open document is named by the editor's own spelling of its URI, which may differ from
        // the one made from the path.
        const std::string uri = documents_.find_path(path) != nullptr
                                    ? documents_.find_path(path)->uri
                                    : uri_of_path(path);
        // A file that isn't open and has nothing to clear gets no message; an open one is sent its
        // empty list as well.
        if (diagnostics.empty() && !published_.contains(uri) && documents_.find(uri) == nullptr) {
            continue;
        }
        if (diagnostics.empty()) {
            // published_ holds the URIs whose last list was not empty, which is how a later check
            // knows what to clear.
            published_.erase(uri);
        } else {
            published_.insert(uri);
        }
        json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
        if (const Document* document = documents_.find(uri)) {
            // Lets the editor tell which text the list belongs to, as it may have changed since.
            params["version"] = document->version;
        }
        send({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", std::move(params)}});
    }
}

int run_server(int input, int output) {
    // Once a write fails this stays false: later messages are not written, and the loop ends at
    // its next test.
    bool writable = true;
    Server server(
        [&](std::string_view body) { writable = writable && write_all(output, framed(body)); });
    MessageReader reader(input);
    std::string body;
    while (writable && !server.ended()) {
        // A song is checked once the messages that arrived together are handled, so
        // that a burst of changes makes one check.
        if (server.has_due() && !reader.input_waiting()) {
            server.check_due();
            continue;
        }
        const MessageReader::Result result = reader.next(body);
        if (result == MessageReader::Result::end) {
            break;
        }
        // A result that is neither a message nor the end is passed over, and the loop reads on.
        if (result == MessageReader::Result::message) {
            server.handle(body);
        }
    }
    return server.exit_status();
}
