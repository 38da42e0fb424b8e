#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Header-only and free of Qt, so that the stand-in server reads its requests the same way.

namespace veyra {

// Parses JSON text into a document exactly as Json::parse does (the same values, member order
// and treatment of repeated members: the first place and the last value), and throws what it
// throws: Json::parse_error for text that is not JSON, Json::out_of_range for a number too large
// for a double. With allowExceptions false the result is a discarded value instead.
//
// What differs is how the document is put together. Json::parse adds an object's members one by
// one, and when the object's storage grows the members already there are copied, not moved
// (their keys are const), and a copy follows the nesting on the stack: a body of a few hundred
// kilobytes that nests deeply before a later member exhausts any thread's stack. Here every
// container is built whole, when it closes, and values are only ever moved.
template <class BasicJson>
BasicJson parseJsonText(std::string_view text, bool allowExceptions = true);

// The compact JSON text of a value, the same text as dump() gives (invalid UTF-8 replaced rather
// than thrown on), written without recursion: a value parsed from outside may nest deeper than
// a recursive writer's stack reaches.
template <class BasicJson> std::string compactJsonText(const BasicJson& value);

namespace detail {

template <class BasicJson> class JsonDocumentBuilder {
public:
    using string_t = typename BasicJson::string_t;
    using object_t = typename BasicJson::object_t;
    using array_t = typename BasicJson::array_t;

    bool null() { return add(BasicJson(nullptr)); }
    bool boolean(bool value) { return add(BasicJson(value)); }
    bool number_integer(typename BasicJson::number_integer_t value) {
        return add(BasicJson(value));
    }
    bool number_unsigned(typename BasicJson::number_unsigned_t value) {
        return add(BasicJson(value));
    }
    bool number_float(typename BasicJson::number_float_t value, const string_t&) {
        return add(BasicJson(value));
    }
    bool string(string_t& value) { return add(BasicJson(std::move(value))); }
    bool binary(typename BasicJson::binary_t& value) {
        return add(BasicJson::binary(std::move(value)));
    }
    bool start_object(std::size_t) {
        _open.emplace_back();
        _open.back().isObject = true;
        return true;
    }
    bool key(string_t& name) {
        _open.back().key = std::move(name);
        return true;
    }
    bool end_object() {
        Frame frame = std::move(_open.back());
        _open.pop_back();
        return add(BasicJson(objectOf(frame.members)));
    }
    bool start_array(std::size_t) {
        _open.emplace_back();
        return true;
    }
    bool end_array() {
        array_t elements = std::move(_open.back().elements);
        _open.pop_back();
        return add(BasicJson(std::move(elements)));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // The concrete kind, as Json::parse throws it.
        if (error.id / 100 == 4) {
            _error = std::make_exception_ptr(
                static_cast<const typename BasicJson::out_of_range&>(error));
        } else {
            _error =
                std::make_exception_ptr(static_cast<const typename BasicJson::parse_error&>(error));
        }
        return false;
    }

    BasicJson take() { return std::move(_root); }
    std::exception_ptr error() const { return _error; }

private:
    struct Frame {
        bool isObject = false;
        array_t elements;
        std::vector<std::pair<string_t, BasicJson>> members;
        string_t key;
    };

    bool add(BasicJson&& value) {
        if (_open.empty()) {
            _root = std::move(value);
        } else if (Frame& frame = _open.back(); frame.isObject) {
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        } else {
            frame.elements.push_back(std::move(value));
        }
        return true;
    }

    // The members in place at once: storage for all of them first, so nothing is ever moved
    // again; a repeated name keeps its first place and takes the later value.
    static object_t objectOf(std::vector<std::pair<string_t, BasicJson>>& members) {
        object_t object;
        object.reserve(members.size());
        constexpr std::size_t linearLimit = 16;
        std::unordered_map<std::string_view, std::size_t> places;
        for (auto& member : members) {
            // Named apart from the loop: Clang 14 cannot capture a structured binding.
            const string_t& name = member.first;
            BasicJson& value = member.second;
            std::size_t place = object.size();
            if (members.size() <= linearLimit) {
                place = static_cast<std::size_t>(
                    std::find_if(object.begin(), object.end(),
                                 [&](const auto& other) { return other.first == name; }) -
                    object.begin());
            } else if (const auto found = places.find(name); found != places.end()) {
                place = found->second;
            }
            if (place < object.size()) {
                (object.begin() + static_cast<std::ptrdiff_t>(place))->second = std::move(value);
                continue;
            }
            object.emplace_back(std::move(member.first), std::move(value));
            if (members.size() > linearLimit) {
                places.emplace(object.back().first, place);
            }
        }
        return object;
    }

    std::vector<Frame> _open;
    BasicJson _root;
    std::exception_ptr _error;
};

} // namespace detail

template <class BasicJson> BasicJson parseJsonText(std::string_view text, bool allowExceptions) {
    detail::JsonDocumentBuilder<BasicJson> builder;
    const bool parsed = BasicJson::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed) {
        if (allowExceptions && builder.error()) {
            std::rethrow_exception(builder.error());
        }
        return BasicJson(BasicJson::value_t::discarded);
    }
    return builder.take();
}

template <class BasicJson> std::string compactJsonText(const BasicJson& root) {
    const auto scalarText = [](const BasicJson& value) {
        return value.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
    };
    if (!root.is_structured()) {
        return scalarText(root);
    }
    struct Frame {
        const BasicJson* container;
        typename BasicJson::const_iterator next;
        bool first;
    };
    std::string out;
    std::vector<Frame> open;
    const auto enter = [&](const BasicJson& container) {
        out.push_back(container.is_array() ? '[' : '{');
        open.push_back({&container, container.cbegin(), true});
    };
    enter(root);
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.next == frame.container->cend()) {
            out.push_back(frame.container->is_array() ? ']' : '}');
            open.pop_back();
            continue;
        }
        if (!frame.first) {
            out.push_back(',');
        }
        frame.first = false;
        if (frame.container->is_object()) {
            out += scalarText(BasicJson(frame.next.key()));
            out.push_back(':');
        }
        const BasicJson& element = *frame.next;
        ++frame.next;
        if (element.is_structured()) {
            enter(element); // may move `frame`; it is not used again
        } else {
            out += scalarText(element);
        }
    }
    return out;
}

} // namespace veyra
