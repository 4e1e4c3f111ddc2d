/*
 * Keeps the texts of open documents by URI and turns editor positions into byte offsets in them.
 * Each entry holds its text beside `starts`, the line beginnings that offset_of counts from, so
 * whatever replaces the text has to rebuild `starts` before the next position is looked up. The
 * pointers that find and find_path return lead into the map and last until that document is
 * closed.
 */
#include "bvxlsp/documents.h"

void DocumentStore::open(const std::string& uri, std::string path, std::string text,
                         int64_t version) {
    Document& document = documents_[uri];
    document.uri = uri;
    document.path = std::move(path);
    document.text = std::move(text);
    document.version = version;
    // Built from the member, since the parameter `text` has been moved from by now.
    document.starts = line_starts(document.text);
}

std::optional<std::size_t> offset_of(const Document& document, const Position& position,
                                     PositionEncoding encoding) {
    if (position.line < 0 || static_cast<uint64_t>(position.line) >= document.starts.size()) {
        // The position just after the last line end is the end of the text.
        if (position.line == static_cast<int64_t>(document.starts.size()) &&
            position.character == 0 && document.text.ends_with('\n')) {
            return document.text.size();
        }
        return std::nullopt;
    }
    const auto line = static_cast<std::size_t>(position.line);
    bool past_end = false;
    const std::size_t byte = byte_of(document.line(line), position.character, encoding, past_end);
    if (past_end) {
        return std::nullopt;
    }
    return document.starts[line] + byte;
}

bool DocumentStore::change(const std::string& uri, const std::vector<Change>& changes,
                           int64_t version, PositionEncoding encoding) {
    const auto found = documents_.find(uri);
    if (found == documents_.end()) {
        return false;
    }
    // Applied to a copy, so that a change out of range leaves the document whole.
    Document changed = found->second;
    for (const Change& change : changes) {
        if (!change.range) {
            changed.text = change.text;
        } else {
            const std::optional<std::size_t> from =
                offset_of(changed, change.range->first, encoding);
            const std::optional<std::size_t> to =
                offset_of(changed, change.range->second, encoding);
            // An end before its start would make `*to - *from` wrap round to a huge length.
            if (!from || !to || *to < *from) {
                return false;
            }
            changed.text.replace(*from, *to - *from, change.text);
        }
        // Rebuilt inside the loop because the next change's positions count in the text this one
        // leaves.
        changed.starts = line_starts(changed.text);
    }
    changed.version = version;
    found->second = std::move(changed);
    return true;
}

void DocumentStore::close(const std::string& uri) {
    documents_.erase(uri);
}

const Document* DocumentStore::find(std::string_view uri) const {
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
}

const Document* DocumentStore::find_path(std::string_view path) const {
    // Walks the documents in URI order, so the first wins if two share a path.
    for (const auto& [uri, document] : documents_) {
        if (document.path == path) {
            return &document;
        }
    }
    return nullptr;
}
