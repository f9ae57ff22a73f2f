/*
 * Reads the program's records (page nodes, trash entries, manifests, export files, indexed pages)
 * from JSON and writes some of them back as JSON text. Each record has a table of fields in
 * array-form order; one set of generic readers walks that table either over the members of an
 * object or over the elements of an array. A source type adapts the readers to either a parsed
 * nlohmann value, whose errors carry no position, or the tree of the text reader, whose errors
 * carry a line and column. Writing goes through ObjectWriter and write_array, in a compact or an
 * indented layout.
 */
#include "lib/records.hpp"

#include "base/text.hpp"
#include "lib/json_text_reader.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <limits>

namespace quorvel {

namespace {

namespace text {
// Record names and expectations as they appear in error texts, such as "expected struct Manifest".
constexpr std::string_view page_node = "struct PageNode";
constexpr std::string_view trash_entry = "struct TrashEntry";
constexpr std::string_view manifest = "struct Manifest";
constexpr std::string_view export_file = "struct ExportFile";
constexpr std::string_view indexed_page = "struct IndexedPage";
constexpr std::string_view a_string = "a string";
constexpr std::string_view a_sequence = "a sequence";
constexpr std::string_view u32 = "u32";
constexpr std::string_view u64 = "u64";
// Used only by ValueSource, which reports surplus elements by the array's whole length rather than
// by position.
constexpr std::string_view fewer_elements = "fewer elements in array";
constexpr std::string_view trailing_characters = "trailing characters";

// For a value of the right type but outside the range, e.g. "invalid value: integer `-1`, expected
// u32".
std::string invalid_value(std::string_view found, std::string_view wanted) {
    return fill("invalid value: {}, expected {}", {found, wanted});
}
std::string invalid_length(std::size_t count, std::string_view wanted) {
    return fill("invalid length {}, expected {}", {std::to_string(count), wanted});
}
// Gives e.g. "struct PageNode with 7 elements", which invalid_length then wraps into the
// expectation.
std::string record_with_elements(std::string_view record, std::size_t count) {
    return fill("{} with {} elements", {record, std::to_string(count)});
}
} // namespace text

// How a found value is named in error texts.
std::string integer_found(std::string_view digits) { return fill("integer `{}`", {digits}); }

// Fixed notation prints digits instead of an exponent, e.g. 3.0 prints as "3" and gains ".0",
// while 0.5 stays "0.5". If to_chars reports an error (buffer too small), std::to_string's
// six-decimal form is used instead.
std::string float_found(double value) {
    // Shortest text that reads back as the same double, in plain decimal notation; ".0" keeps a whole
    // number recognisable as floating point.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string digits = error == std::errc{} ? std::string(buffer.data(), end) : std::to_string(value);
    if (digits.find('.') == std::string::npos)
        digits += ".0";
    return fill("floating point `{}`", {digits});
}

// The value is quoted and escaped as JSON, e.g. string "a\"b".
std::string string_found(std::string_view value) {
    std::string out = "string ";
    write_json_string(out, value);
    return out;
}

// Negative is kept apart from Unsigned so the unsigned readers can report a negative number as a
// bad value rather than a bad type.
enum class JsonKind { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

// The two readers share one set of field decoders; a source adapts the value type they walk and decides
// how errors are positioned. ValueSource walks a parsed nlohmann value (members in ascending key order,
// no positions); TextSource walks the tree of the text reader (members in text order, duplicates kept,
// every error with its line and column).
struct ValueSource {
    using Node = nlohmann::json;

    // A signed nlohmann integer that is not negative counts as Unsigned, so 5 stored as int64
    // reads like 5 stored as uint64.
    static JsonKind kind(const Node& node) {
        switch (node.type()) {
        case nlohmann::json::value_t::null: return JsonKind::Null;
        case nlohmann::json::value_t::boolean: return JsonKind::Boolean;
        case nlohmann::json::value_t::number_unsigned: return JsonKind::Unsigned;
        case nlohmann::json::value_t::number_integer:
            return node.get<std::int64_t>() < 0 ? JsonKind::Negative : JsonKind::Unsigned;
        case nlohmann::json::value_t::number_float: return JsonKind::Float;
        case nlohmann::json::value_t::string: return JsonKind::String;
        case nlohmann::json::value_t::array: return JsonKind::Array;
        case nlohmann::json::value_t::object: return JsonKind::Object;
        // Parsed payloads hold neither; they read as null, which no field accepts in their place.
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded: return JsonKind::Null;
        }
        // Reached only if the type holds a value outside its enumerators.
        return JsonKind::Null;
    }
    static std::string found(const Node& node) {
        switch (kind(node)) {
        case JsonKind::Null: return "null";
        case JsonKind::Boolean: return node.get<bool>() ? "boolean `true`" : "boolean `false`";
        case JsonKind::Unsigned:
            // A non-negative signed integer is printed through its signed getter; both give the
            // same digits.
            return integer_found(node.is_number_unsigned() ? std::to_string(node.get<std::uint64_t>())
                                                           : std::to_string(node.get<std::int64_t>()));
        case JsonKind::Negative: return integer_found(std::to_string(node.get<std::int64_t>()));
        case JsonKind::Float: return float_found(node.get<double>());
        case JsonKind::String: return string_found(node.get_ref<const std::string&>());
        case JsonKind::Array: return "sequence";
        case JsonKind::Object: return "map";
        }
        return "null";
    }
    // Precondition: kind(node) is String; read_text checks this first.
    static const std::string& string(const Node& node) { return node.get_ref<const std::string&>(); }
    // Precondition: kind(node) is Unsigned, so a signed value here is never negative and the cast
    // keeps it unchanged.
    static std::uint64_t unsigned_number(const Node& node) {
        return node.is_number_unsigned() ? node.get<std::uint64_t>()
                                         : static_cast<std::uint64_t>(node.get<std::int64_t>());
    }
    static std::size_t size(const Node& node) { return node.size(); }
    static const Node& element(const Node& node, std::size_t index) { return node[index]; }
    template <typename Visit>
    static Result<void> each_member(const Node& node, Visit&& visit) {
        // Keys carry offset 0 because this source has no positions. A parsed object cannot hold a
        // key twice, so the duplicate check in read_object_form never fires for this source.
        for (const auto& [key, value] : node.items())
            QUORVEL_TRY(visit(std::string_view(key), std::size_t{0}, value));
        return {};
    }

    // All four failures ignore the node and the offset and return the bare message.
    Error fail_at_value(const Node&, std::string message) const { return fail(std::move(message)); }
    Error fail_at_end(const Node&, std::string message) const { return fail(std::move(message)); }
    Error fail_at_key(std::size_t, std::string message) const { return fail(std::move(message)); }
    // The message names the array's full length, e.g. "invalid length 9, expected fewer elements
    // in array".
    Error fail_surplus(const Node& node, std::size_t) const {
        return fail(text::invalid_length(node.size(), text::fewer_elements));
    }
};

struct TextSource {
    using Node = TextValue;

    // The text the document was read from, needed to turn offsets into line and column; both it
    // and m_document must outlive the source.
    std::string_view m_text;
    const TextDocument& m_document;

    static JsonKind kind(const Node& node) {
        switch (node.kind) {
        case TextValue::Kind::Null: return JsonKind::Null;
        case TextValue::Kind::Boolean: return JsonKind::Boolean;
        case TextValue::Kind::Unsigned: return JsonKind::Unsigned;
        case TextValue::Kind::Negative: return JsonKind::Negative;
        case TextValue::Kind::Float: return JsonKind::Float;
        case TextValue::Kind::String: return JsonKind::String;
        case TextValue::Kind::Array: return JsonKind::Array;
        case TextValue::Kind::Object: return JsonKind::Object;
        }
        return JsonKind::Null;
    }
    std::string found(const Node& node) const {
        switch (node.kind) {
        case TextValue::Kind::Null: return "null";
        case TextValue::Kind::Boolean: return node.boolean ? "boolean `true`" : "boolean `false`";
        case TextValue::Kind::Unsigned: return integer_found(std::to_string(node.unsigned_number));
        case TextValue::Kind::Negative: return integer_found(std::to_string(node.negative_number));
        case TextValue::Kind::Float: return float_found(node.float_number);
        case TextValue::Kind::String: return string_found(m_document.string(node));
        case TextValue::Kind::Array: return "sequence";
        case TextValue::Kind::Object: return "map";
        }
        return "null";
    }
    // Copies the document's string out, unlike ValueSource, which returns a reference into the
    // value.
    std::string string(const Node& node) const { return std::string(m_document.string(node)); }
    static std::uint64_t unsigned_number(const Node& node) { return node.unsigned_number; }
    std::size_t size(const Node& node) const { return m_document.elements(node).size(); }
    const Node& element(const Node& node, std::size_t index) const { return m_document.elements(node)[index]; }
    template <typename Visit>
    Result<void> each_member(const Node& node, Visit&& visit) const {
        for (const TextMember& member : m_document.members(node))
            QUORVEL_TRY(visit(m_document.key(member), member.key_offset, member.value));
        return {};
    }

    Error fail_at_value(const Node& node, std::string message) const {
        return fail(error_at(m_text, node.offset, message));
    }
    // Errors about what a value lacks, such as a missing field or too few elements, point at the
    // end of that value.
    Error fail_at_end(const Node& node, std::string message) const {
        return fail(error_at(m_text, m_document.end_offset(node), message));
    }
    Error fail_at_key(std::size_t key_offset, std::string message) const {
        return fail(error_at(m_text, key_offset, message));
    }
    // The error points at the first element past the record's last field.
    Error fail_surplus(const Node& node, std::size_t first_surplus) const {
        return fail(error_at(m_text, m_document.elements(node)[first_surplus].offset, text::trailing_characters));
    }
};

template <typename Source>
using NodeOf = typename Source::Node;

// On failure the field is left as it was and the error is passed on.
template <typename T>
Result<void> assign(T& field, Result<T> value) {
    if (!value)
        return fail(std::move(value).error());
    field = std::move(*value);
    return {};
}

template <typename Source>
Result<std::string> read_text(const Source& source, const NodeOf<Source>& node) {
    if (Source::kind(node) != JsonKind::String)
        return source.fail_at_value(node, invalid_type_text(source.found(node), text::a_string));
    return source.string(node);
}

// Null reads as absent.
template <typename Source>
Result<std::optional<std::string>> read_optional_text(const Source& source, const NodeOf<Source>& node) {
    // Null reads as absent; any other non-string fails with the same error read_text gives.
    if (Source::kind(node) == JsonKind::Null)
        return std::nullopt;
    return read_text(source, node);
}

enum class Width { U32, U64 };

template <typename Source>
Result<std::uint64_t> read_unsigned(const Source& source, const NodeOf<Source>& node, Width width) {
    // For a u32 field: -1 gives "invalid value: integer `-1`, expected u32", 1.5 gives "invalid
    // type: floating point `1.5`, expected u32", and 4294967296 passes the type check but fails
    // the range check as an invalid value.
    const std::string_view wanted = width == Width::U32 ? text::u32 : text::u64;
    const JsonKind kind = Source::kind(node);
    if (kind == JsonKind::Negative)
        return source.fail_at_value(node, text::invalid_value(source.found(node), wanted));
    if (kind != JsonKind::Unsigned)
        return source.fail_at_value(node, invalid_type_text(source.found(node), wanted));
    const std::uint64_t number = source.unsigned_number(node);
    if (width == Width::U32 && number > std::numeric_limits<std::uint32_t>::max())
        return source.fail_at_value(node, text::invalid_value(source.found(node), wanted));
    return number;
}

template <typename Item, typename Source, typename ReadItem>
Result<std::vector<Item>> read_list(const Source& source, const NodeOf<Source>& node, ReadItem read_item) {
    if (Source::kind(node) != JsonKind::Array)
        return source.fail_at_value(node, invalid_type_text(source.found(node), text::a_sequence));
    std::vector<Item> items;
    const std::size_t count = source.size(node);
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(QUORVEL_TRY(read_item(source, source.element(node, i))));
    return items;
}

template <typename Source>
Result<std::vector<std::string>> read_texts(const Source& source, const NodeOf<Source>& node) {
    return read_list<std::string>(source, node, read_text<Source>);
}

// One field of a record: its key, whether a missing key is an error or keeps the struct's default, and
// how its value is read into the record.
enum class Presence { Required, Defaulted };

// The reader is a plain function pointer so the field tables can be constexpr arrays.
template <typename Record, typename Source>
struct Field {
    std::string_view key;
    Presence presence;
    Result<void> (*read)(const Source&, const NodeOf<Source>&, Record&);
};

template <typename Record>
struct RecordTraits;

// True only for types with a RecordTraits specialisation, which keeps the record overloads of
// read_value from matching strings or numbers.
template <typename Record>
concept IsRecord = requires {
    RecordTraits<Record>::name;
};

// Declared ahead because records nest (a PageNode's children, a TrashEntry's node), so the field
// readers need it before it is defined.
template <typename Record, typename Source>
Result<Record> read_record(const Source& source, const NodeOf<Source>& node);

template <typename Record, typename Source>
Result<std::vector<Record>> read_records(const Source& source, const NodeOf<Source>& node) {
    return read_list<Record>(source, node, read_record<Record, Source>);
}

// The reader of a field is chosen by the type of its member.
template <typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::string& member) {
    return assign(member, read_text(source, node));
}
template <typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::optional<std::string>& member) {
    return assign(member, read_optional_text(source, node));
}
template <typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::vector<std::string>& member) {
    return assign(member, read_texts(source, node));
}
template <typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::uint32_t& member) {
    // read_unsigned has already rejected anything above the u32 maximum, so the cast cannot
    // truncate.
    member = static_cast<std::uint32_t>(QUORVEL_TRY(read_unsigned(source, node, Width::U32)));
    return {};
}
template <typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::uint64_t& member) {
    return assign(member, read_unsigned(source, node, Width::U64));
}
template <IsRecord Record, typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, Record& member) {
    return assign(member, read_record<Record>(source, node));
}
template <IsRecord Record, typename Source>
Result<void> read_value(const Source& source, const NodeOf<Source>& node, std::vector<Record>& member) {
    return assign(member, read_records<Record>(source, node));
}

// Recovers the record type from a pointer-to-member type, so read_member can name the record it
// writes into.
template <typename Pointer>
struct MemberOf;
template <typename Record, typename Member>
struct MemberOf<Member Record::*> {
    using RecordType = Record;
};

// The field's reader: the reader of its member's type, into that member.
template <auto member, typename Source>
Result<void> read_member(const Source& source, const NodeOf<Source>& node,
                         typename MemberOf<decltype(member)>::RecordType& record) {
    return read_value(source, node, record.*member);
}

template <typename Record, typename Source>
Result<Record> read_object_form(const Source& source, const NodeOf<Source>& node) {
    using Traits = RecordTraits<Record>;
    // Each source has its own instance of the table, since the readers' signatures depend on the
    // source.
    constexpr auto& fields = Traits::template fields<Source>;
    Record record;
    // One flag per field, set when its key is met; used both for duplicates and for required
    // fields.
    std::array<bool, std::size(fields)> seen{};
    QUORVEL_TRY(source.each_member(
        node, [&](std::string_view key, std::size_t key_offset, const NodeOf<Source>& value) -> Result<void> {
            const std::optional<std::size_t> index = Traits::field_index(key);
            // Keys that name no field are skipped without error.
            if (!index)
                return {};
            // Only the text source can deliver a key twice; the error points at the second
            // occurrence.
            if (seen[*index])
                return source.fail_at_key(key_offset, duplicate_field_text(key));
            seen[*index] = true;
            // A failing field ends the walk; the error carries the value's own position.
            return fields[*index].read(source, value, record);
        }));
    // Checked after all members, so a bad value is reported before a missing field; the first
    // missing required field in table order is named.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (!seen[i] && fields[i].presence == Presence::Required)
            return source.fail_at_end(node, missing_field_text(fields[i].key));
    }
    return record;
}

// Fields by position; trailing fields with a default may be left off.
template <typename Record, typename Source>
Result<Record> read_array_form(const Source& source, const NodeOf<Source>& node) {
    using Traits = RecordTraits<Record>;
    constexpr auto& fields = Traits::template fields<Source>;
    constexpr std::size_t field_count = std::size(fields);
    // One past the last required field: any shorter array lacks a required value. For TrashEntry
    // (node, parentId, index, deletedAt) this is 4, so the defaulted parentId cannot be left off;
    // for Manifest it is 2, so ["1", ...] with just version and pages is enough.
    std::size_t required_count = 0;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (fields[i].presence == Presence::Required)
            required_count = i + 1;
    }
    Record record;
    const std::size_t count = source.size(node);
    // Elements are read before the length is checked, so a bad element is reported before a wrong
    // length. A one-element Manifest array first reads version, then fails with "invalid length 1,
    // expected struct Manifest with 4 elements".
    for (std::size_t i = 0; i < count && i < field_count; ++i)
        QUORVEL_TRY(fields[i].read(source, source.element(node, i), record));
    if (count < required_count)
        return source.fail_at_end(node,
                                  text::invalid_length(count, text::record_with_elements(Traits::name, field_count)));
    // Surplus elements are reported only after all the record's fields have been read
    // successfully.
    if (count > field_count)
        return source.fail_surplus(node, field_count);
    return record;
}

template <typename Record, typename Source>
Result<Record> read_record(const Source& source, const NodeOf<Source>& node) {
    // Objects are matched by key, arrays by position; any other kind fails naming the record, e.g.
    // "invalid type: null, expected struct PageNode".
    switch (Source::kind(node)) {
    case JsonKind::Object: return read_object_form<Record>(source, node);
    case JsonKind::Array: return read_array_form<Record>(source, node);
    default: return source.fail_at_value(node, invalid_type_text(source.found(node), RecordTraits<Record>::name));
    }
}

// Used by the _seq readers, which accept only the positional form.
template <typename Record, typename Source>
Result<Record> read_array_form_only(const Source& source, const NodeOf<Source>& node) {
    if (Source::kind(node) != JsonKind::Array)
        return source.fail_at_value(node, invalid_type_text(source.found(node), RecordTraits<Record>::name));
    return read_array_form<Record>(source, node);
}

// Linear search by exact key; the tables hold at most seven fields.
template <typename Fields>
std::optional<std::size_t> index_of_key(const Fields& fields, std::string_view key) {
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (fields[i].key == key)
            return i;
    }
    return std::nullopt;
}

// The field tables, in declaration order (the order of the array form).
template <>
struct RecordTraits<PageNode> {
    // Table positions double as array-form positions, so reordering these entries changes which
    // element fills which field.
    static constexpr std::string_view name = text::page_node;
    template <typename Source>
    static constexpr Field<PageNode, Source> fields[] = {
        {"id", Presence::Required, read_member<&PageNode::id, Source>},
        {"title", Presence::Required, read_member<&PageNode::title, Source>},
        {"kind", Presence::Defaulted, read_member<&PageNode::kind, Source>},
        {"icon", Presence::Defaulted, read_member<&PageNode::icon, Source>},
        {"cover", Presence::Defaulted, read_member<&PageNode::cover, Source>},
        {"tags", Presence::Defaulted, read_member<&PageNode::tags, Source>},
        {"children", Presence::Defaulted, read_member<&PageNode::children, Source>},
    };
    // The enumerator's value is taken as the table index, so PageNodeField's order must match the
    // table above.
    static std::optional<std::size_t> field_index(std::string_view key) {
        const std::optional<PageNodeField> field = page_node_field_from_key(key);
        if (!field)
            return std::nullopt;
        return static_cast<std::size_t>(*field);
    }
};

template <>
struct RecordTraits<TrashEntry> {
    static constexpr std::string_view name = text::trash_entry;
    template <typename Source>
    static constexpr Field<TrashEntry, Source> fields[] = {
        {"node", Presence::Required, read_member<&TrashEntry::node, Source>},
        {"parentId", Presence::Defaulted, read_member<&TrashEntry::parent_id, Source>},
        {"index", Presence::Required, read_member<&TrashEntry::index, Source>},
        {"deletedAt", Presence::Required, read_member<&TrashEntry::deleted_at, Source>},
    };
    static std::optional<std::size_t> field_index(std::string_view key) {
        // The keys are the same in every source's table, so the ValueSource instance serves every
        // source.
        return index_of_key(fields<ValueSource>, key);
    }
};

template <>
struct RecordTraits<Manifest> {
    static constexpr std::string_view name = text::manifest;
    template <typename Source>
    static constexpr Field<Manifest, Source> fields[] = {
        {"version", Presence::Required, read_member<&Manifest::version, Source>},
        {"pages", Presence::Required, read_member<&Manifest::pages, Source>},
        {"trash", Presence::Defaulted, read_member<&Manifest::trash, Source>},
        {"minAppVersion", Presence::Defaulted, read_member<&Manifest::min_app_version, Source>},
    };
    static std::optional<std::size_t> field_index(std::string_view key) {
        return index_of_key(fields<ValueSource>, key);
    }
};

template <>
struct RecordTraits<ExportFile> {
    static constexpr std::string_view name = text::export_file;
    template <typename Source>
    static constexpr Field<ExportFile, Source> fields[] = {
        {"rel_path", Presence::Required, read_member<&ExportFile::rel_path, Source>},
        {"content", Presence::Required, read_member<&ExportFile::content, Source>},
    };
    static std::optional<std::size_t> field_index(std::string_view key) {
        return index_of_key(fields<ValueSource>, key);
    }
};

template <>
struct RecordTraits<IndexedPage> {
    static constexpr std::string_view name = text::indexed_page;
    template <typename Source>
    static constexpr Field<IndexedPage, Source> fields[] = {
        {"id", Presence::Required, read_member<&IndexedPage::id, Source>},
        {"title", Presence::Required, read_member<&IndexedPage::title, Source>},
        {"text", Presence::Required, read_member<&IndexedPage::text, Source>},
        {"links", Presence::Required, read_member<&IndexedPage::links, Source>},
    };
    static std::optional<std::size_t> field_index(std::string_view key) {
        return index_of_key(fields<ValueSource>, key);
    }
};

// Reads the whole text first (syntax, nesting and trailing text), then the record from its tree.
template <typename Value, typename Read>
Result<Value> from_text(std::string_view text, Read read) {
    // A syntax error anywhere in the text is therefore reported before any record error, even one
    // earlier in the text.
    const TextDocument document = QUORVEL_TRY(read_json_text(text));
    // The source holds references to text and document, which both live until read returns.
    const TextSource source{text, document};
    return read(source, document.root());
}

// Writing. The compact layout has no whitespace; the indented one puts every member and element on a
// line of its own, two spaces deeper per level.
enum class Layout { Compact, Indented };

// Compact layout adds nothing; indented layout starts a new line indented two spaces per level.
void new_line(std::string& out, Layout layout, int level) {
    if (layout == Layout::Compact)
        return;
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Writes "{" when constructed and "}" when destroyed, so the object is complete only once it goes
// out of scope. An object with no members is written as "{}" with no line break inside.
class ObjectWriter {
public:
    ObjectWriter(std::string& out, Layout layout, int level) : m_out(out), m_layout(layout), m_level(level) {
        m_out += '{';
    }
    ~ObjectWriter() {
        if (!m_empty)
            new_line(m_out, m_layout, m_level);
        m_out += '}';
    }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // Starts a member; the caller appends its value.
    std::string& key(std::string_view name) {
        if (!m_empty)
            m_out += ',';
        m_empty = false;
        new_line(m_out, m_layout, m_level + 1);
        write_json_string(m_out, name);
        m_out += m_layout == Layout::Compact ? ":" : ": ";
        return m_out;
    }
    void text(std::string_view name, std::string_view value) { write_json_string(key(name), value); }
    void number(std::string_view name, std::uint64_t value) { key(name) += std::to_string(value); }
    // Members are one level deeper than the object.
    int member_level() const { return m_level + 1; }

private:
    std::string& m_out;
    Layout m_layout;
    int m_level;
    bool m_empty = true;
};

// Each element goes on its own line one level deeper; an empty list is written as "[]" in either
// layout.
template <typename Item, typename WriteItem>
void write_array(std::string& out, const std::vector<Item>& items, Layout layout, int level, WriteItem write_item) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        new_line(out, layout, level + 1);
        write_item(out, items[i], layout, level + 1);
    }
    if (!items.empty())
        new_line(out, layout, level);
    out += ']';
}

void write_text_item(std::string& out, const std::string& text, Layout, int) { write_json_string(out, text); }

// kind and children are always written, children as "[]" when empty; icon and cover are left out
// when absent and tags when empty.
void write_page_node_in(std::string& out, const PageNode& node, Layout layout, int level) {
    ObjectWriter object(out, layout, level);
    object.text("id", node.id);
    object.text("title", node.title);
    object.text("kind", node.kind);
    if (node.icon)
        object.text("icon", *node.icon);
    if (node.cover)
        object.text("cover", *node.cover);
    if (!node.tags.empty())
        write_array(object.key("tags"), node.tags, layout, object.member_level(), write_text_item);
    // Children recurse through this same function, one level deeper.
    write_array(object.key("children"), node.children, layout, object.member_level(), write_page_node_in);
}

void write_trash_entry_in(std::string& out, const TrashEntry& entry, Layout layout, int level) {
    ObjectWriter object(out, layout, level);
    write_page_node_in(object.key("node"), entry.node, layout, object.member_level());
    // An absent parentId is written as null rather than left out.
    if (entry.parent_id)
        object.text("parentId", *entry.parent_id);
    else
        object.key("parentId") += "null";
    object.number("index", entry.index);
    object.number("deletedAt", entry.deleted_at);
}

std::string write_manifest_in(const Manifest& manifest, Layout layout) {
    std::string out;
    {
        // Scoped so that the writer's destructor closes the object before out is returned.
        ObjectWriter object(out, layout, 0);
        object.number("version", manifest.version);
        // Level 1 because the manifest object itself sits at level 0.
        write_array(object.key("pages"), manifest.pages, layout, 1, write_page_node_in);
        if (!manifest.trash.empty())
            write_array(object.key("trash"), manifest.trash, layout, 1, write_trash_entry_in);
        if (manifest.min_app_version)
            object.text("minAppVersion", *manifest.min_app_version);
    }
    return out;
}

// Every member is always written, including children as "[]" when empty.
void write_md_tree_entry_in(std::string& out, const MdTreeEntry& entry, Layout layout, int level) {
    ObjectWriter object(out, layout, level);
    object.text("name", entry.name);
    object.key("is_dir") += entry.is_dir ? "true" : "false";
    object.text("kind", entry.kind);
    object.text("content", entry.content);
    write_array(object.key("children"), entry.children, layout, object.member_level(), write_md_tree_entry_in);
}

} // namespace

std::string duplicate_field_text(std::string_view key) { return fill("duplicate field `{}`", {key}); }
std::string missing_field_text(std::string_view key) { return fill("missing field `{}`", {key}); }
std::string invalid_type_text(std::string_view found, std::string_view wanted) {
    return fill("invalid type: {}, expected {}", {found, wanted});
}

std::string default_page_kind() { return "page"; }

// Linear search over the seven PageNode keys; any other key yields nothing.
std::optional<PageNodeField> page_node_field_from_key(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, PageNodeField>, 7> keys{{
        {"id", PageNodeField::Id},
        {"title", PageNodeField::Title},
        {"kind", PageNodeField::Kind},
        {"icon", PageNodeField::Icon},
        {"cover", PageNodeField::Cover},
        {"tags", PageNodeField::Tags},
        {"children", PageNodeField::Children},
    }};
    for (const auto& [name, field] : keys) {
        if (name == key)
            return field;
    }
    return std::nullopt;
}

// These read a single value with no field context, so errors carry no position.
Result<std::string> text_from_value(const nlohmann::json& value) { return read_text(ValueSource{}, value); }

Result<std::vector<std::string>> texts_from_value(const nlohmann::json& value) {
    return read_texts(ValueSource{}, value);
}

void write_json_string(std::string& out, std::string_view value) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flush the plain run before this byte, then skip the byte itself in the next run.
        out.append(value.substr(run_start, i - run_start));
        run_start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0xF];
        }
    }
    // The run after the last escaped byte, or the whole value when none needed escaping.
    out.append(value.substr(run_start));
    out += '"';
}

// The text readers give line and column in every error and reject a key given twice.
Result<PageNode> page_node_from_json(std::string_view text) {
    return from_text<PageNode>(text, read_record<PageNode, TextSource>);
}
Result<TrashEntry> trash_entry_from_json(std::string_view text) {
    return from_text<TrashEntry>(text, read_record<TrashEntry, TextSource>);
}
Result<Manifest> manifest_from_json(std::string_view text) {
    return from_text<Manifest>(text, read_record<Manifest, TextSource>);
}
Result<std::vector<PageNode>> page_nodes_from_json(std::string_view text) {
    return from_text<std::vector<PageNode>>(text, read_records<PageNode, TextSource>);
}
Result<std::vector<TrashEntry>> trash_entries_from_json(std::string_view text) {
    return from_text<std::vector<TrashEntry>>(text, read_records<TrashEntry, TextSource>);
}

// The value readers accept either form of the record; the _seq variants below accept only the
// array form.
Result<PageNode> page_node_from_value(const nlohmann::json& value) {
    return read_record<PageNode>(ValueSource{}, value);
}
Result<PageNode> page_node_from_value_seq(const nlohmann::json& array) {
    return read_array_form_only<PageNode>(ValueSource{}, array);
}
Result<TrashEntry> trash_entry_from_value(const nlohmann::json& value) {
    return read_record<TrashEntry>(ValueSource{}, value);
}
Result<TrashEntry> trash_entry_from_value_seq(const nlohmann::json& array) {
    return read_array_form_only<TrashEntry>(ValueSource{}, array);
}
Result<Manifest> manifest_from_value(const nlohmann::json& value) {
    return read_record<Manifest>(ValueSource{}, value);
}
Result<Manifest> manifest_from_value_seq(const nlohmann::json& array) {
    return read_array_form_only<Manifest>(ValueSource{}, array);
}
Result<ExportFile> export_file_from_value(const nlohmann::json& value) {
    return read_record<ExportFile>(ValueSource{}, value);
}
Result<ExportFile> export_file_from_value_seq(const nlohmann::json& array) {
    return read_array_form_only<ExportFile>(ValueSource{}, array);
}
Result<std::vector<PageNode>> page_nodes_from_value(const nlohmann::json& value) {
    return read_records<PageNode>(ValueSource{}, value);
}
Result<std::vector<TrashEntry>> trash_entries_from_value(const nlohmann::json& value) {
    return read_records<TrashEntry>(ValueSource{}, value);
}
Result<std::vector<ExportFile>> export_files_from_value(const nlohmann::json& value) {
    return read_records<ExportFile>(ValueSource{}, value);
}
Result<std::vector<IndexedPage>> indexed_pages_from_value(const nlohmann::json& value) {
    return read_records<IndexedPage>(ValueSource{}, value);
}

// The pretty writers take the level at which the value begins, so it can be nested inside indented
// output written elsewhere.
void write_page_node(std::string& out, const PageNode& node) { write_page_node_in(out, node, Layout::Compact, 0); }
void write_page_node_pretty(std::string& out, const PageNode& node, int level) {
    write_page_node_in(out, node, Layout::Indented, level);
}
void write_trash_entry(std::string& out, const TrashEntry& entry) {
    write_trash_entry_in(out, entry, Layout::Compact, 0);
}
void write_trash_entry_pretty(std::string& out, const TrashEntry& entry, int level) {
    write_trash_entry_in(out, entry, Layout::Indented, level);
}
std::string manifest_to_json(const Manifest& manifest) { return write_manifest_in(manifest, Layout::Compact); }
std::string manifest_to_pretty_json(const Manifest& manifest) { return write_manifest_in(manifest, Layout::Indented); }

// Written compact, with all three members always present.
void write_search_hit(std::string& out, const SearchHit& hit) {
    ObjectWriter object(out, Layout::Compact, 0);
    object.text("id", hit.id);
    object.text("title", hit.title);
    object.text("snippet", hit.snippet);
}

// The optional members are written as null when absent, never left out.
void write_index_state(std::string& out, const IndexState& state) {
    ObjectWriter object(out, Layout::Compact, 0);
    object.key("built") += state.built ? "true" : "false";
    const auto optional_text = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value)
            object.text(name, *value);
        else
            object.key(name) += "null";
    };
    optional_text("setAside", state.set_aside);
    optional_text("readOnly", state.read_only);
    optional_text("unavailable", state.unavailable);
}

void write_md_tree_entry(std::string& out, const MdTreeEntry& entry) {
    write_md_tree_entry_in(out, entry, Layout::Compact, 0);
}

} // namespace quorvel
