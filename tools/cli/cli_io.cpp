/*
 * Turns files, standard input and argument lists into checked values for the subcommands, and
 * prints their JSON results. Input passes from raw bytes through a UTF-8 check to the JSON parser,
 * and arguments are split into named options and positionals before a typed reader such as
 * integerOption looks at them. Unreadable or malformed input is reported as an InspectError that
 * names its source.
 */
#include "cli_io.h"

#include <QFile>
#include <QStringDecoder>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace veyra::inspect {

InspectError::InspectError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString InspectError::message() const {
    return QString::fromStdString(what());
}

QByteArray readInputBytes(const QString& path) {
    QFile file(path);
    const bool opened =
        path == u"-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        throw InspectError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, and an empty array may just be an empty file, so
    // the error state decides.
    if (file.error() != QFileDevice::NoError) {
        throw InspectError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    return bytes;
}

Json parseJsonDocument(const QByteArray& bytes, const QString& source) {
    // Stateless makes a sequence cut off at the end an error; otherwise a final lone 0xC3 byte
    // would be held back as the start of a character.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode returns a lazy object, and converting it to QString does the work, so hasError means
    // something only after this line.
    [[maybe_unused]] const QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw InspectError(QStringLiteral("%1 is not valid UTF-8").arg(source));
    }
    try {
        return parseJson(std::string_view(bytes.constData(), bytes.size()));
    } catch (const Json::exception& error) {
        throw InspectError(QStringLiteral("%1 is not valid JSON: %2")
                               .arg(source, QString::fromUtf8(error.what())));
    }
}

QString inputName(const QString& path) {
    return path == u"-" ? QStringLiteral("stdin") : path;
}

Json readJsonInput(const QString& path) {
    return parseJsonDocument(readInputBytes(path), inputName(path));
}

void printJson(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8 inside a string, where the default
    // handler would throw.
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

QString CommandArguments::option(const QString& name, const QString& fallback) const {
    return options.value(name, fallback);
}

CommandArguments parseCommandArguments(const QStringList& arguments,
                                       const QStringList& valueOptions) {
    CommandArguments result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u"--")) {
            // A single dash with more text, even "-5", is refused as an option; it can be a
            // positional only after "--".
            if (!optionsEnded && argument.startsWith(u'-') && argument != u"-") {
                throw InspectError(QStringLiteral("unknown option %1").arg(argument));
            }
            result.positionals.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Only the first equals sign splits, so "--name=a=b" gives the value "a=b". A repeated
        // option keeps its last value.
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.first(equals);
        if (!valueOptions.contains(name)) {
            throw InspectError(QStringLiteral("unknown option %1").arg(name));
        }
        if (equals >= 0) {
            result.options.insert(name, argument.sliced(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even if it starts with dashes, and the
            // increment keeps it from being parsed again.
            result.options.insert(name, arguments[++i]);
        } else {
            throw InspectError(QStringLiteral("option %1 needs a value").arg(name));
        }
    }
    return result;
}

int integerOption(const CommandArguments& arguments, const QString& name, int fallback) {
    if (!arguments.options.contains(name)) {
        return fallback;
    }
    const QString text = arguments.options.value(name);
    bool ok = false;
    // Text such as "0x10", "12a" or a number beyond the range of int fails here; the fallback
    // covers only an absent option.
    const int value = text.toInt(&ok, 10);
    if (!ok) {
        throw InspectError(
            QStringLiteral("option %1 needs an integer, not \"%2\"").arg(name, text));
    }
    return value;
}

} // namespace veyra::inspect
