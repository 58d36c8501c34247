// The stand-in platform's configuration file: one statement a line,
//   user SECTION USER KEY VALUE
//   grant-eg BROKER EXECUTION_GROUP USER ROLE
//   grant-datacapture RESOURCE
//   bypass TYPE KEY VALUE
// Fields are separated by blanks; a field in double quotes may hold blanks,
// \" and \\, and "" is the empty field. '#' starts a comment line.
#include "KelStandinControl.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace kelstandin {
namespace {

typedef std::vector<std::string> Statement;

bool splitFields(const std::string& text, std::vector<std::string>& fields, std::string& why) {
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i == text.size())
            return true;
        std::string field;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                field += text[i];
            }
            if (i == text.size()) {
                why = "unterminated quoted field";
                return false;
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                field += text[i++];
        }
        fields.push_back(field);
    }
}

bool parseType(const std::string& text, int& type) {
    char* end = nullptr;
    // long long: long is 32 bits on Windows, where strtol would clamp silently.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -2147483648LL || value > 2147483647LL)
        return false;
    type = static_cast<int>(value);
    return true;
}

bool checkStatement(const std::vector<std::string>& fields, std::string& why) {
    const std::string& verb = fields[0];
    const std::size_t arity = verb == "user"                ? 4
                              : verb == "grant-eg"          ? 4
                              : verb == "grant-datacapture" ? 1
                              : verb == "bypass"            ? 3
                                                            : 0;
    if (arity == 0) {
        why = "unknown statement '" + verb + "'";
        return false;
    }
    if (fields.size() != arity + 1) {
        why = "'" + verb + "' takes " + std::to_string(arity) + " fields, not " +
              std::to_string(fields.size() - 1);
        return false;
    }
    int type = 0;
    if (verb == "bypass" && !parseType(fields[1], type)) {
        why = "request type '" + fields[1] + "' is not a 32-bit integer";
        return false;
    }
    return true;
}

void apply(const std::vector<Statement>& statements) {
    clearUsers();
    clearPolicy();
    clearBypassAnswers();
    std::map<int, std::vector<std::pair<Units, Units>>> answers;
    for (const Statement& statement : statements) {
        std::vector<Units> f;
        for (const std::string& field : statement)
            f.push_back(fromUtf8(field));
        const std::string& verb = statement[0];
        if (verb == "user") {
            setUserValue(f[1], f[2], f[3], f[4]);
        } else if (verb == "grant-eg") {
            grantBrokerEGRead(f[1], f[2], f[3], f[4]);
        } else if (verb == "grant-datacapture") {
            grantDataCaptureRead(f[1]);
        } else {
            int type = 0;
            parseType(statement[1], type);
            answers[type].emplace_back(f[2], f[3]);
        }
    }
    for (const auto& answer : answers)
        setBypassAnswer(answer.first, answer.second);
}

}  // namespace

bool loadConfig(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error != nullptr)
            *error = path + ": cannot be read";
        return false;
    }
    std::vector<Statement> statements;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::vector<std::string> fields;
        std::string why;
        const std::size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#')
            continue;
        if (!splitFields(text, fields, why) || !checkStatement(fields, why)) {
            if (error != nullptr)
                *error = path + ":" + std::to_string(line) + ": " + why;
            return false;
        }
        statements.push_back(fields);
    }
    apply(statements);
    return true;
}

namespace {

// The platform is configured from a file named in the environment, if any.
struct ConfigFromEnvironment {
    ConfigFromEnvironment() {
        const char* path = std::getenv("KEL_STANDIN_CONFIG");
        std::string error;
        if (path != nullptr && *path != '\0' && !loadConfig(path, &error))
            std::cerr << "stand-in platform: " << error << '\n';
    }
} gConfigFromEnvironment;

}  // namespace

}  // namespace kelstandin
