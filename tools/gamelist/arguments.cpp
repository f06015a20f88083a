/*
 * Splits the words after a verb into positionals, switches and options with their value, checking
 * each word against the verb's VerbSyntax; the result is handed over only when the whole line
 * parses, so `arguments` is unchanged on failure.
 */
#include "arguments.h"

#include "text_encoding.h"

const char* Arguments::Option(const std::string& name) const {
  auto found = options.find(name);
  return found != options.end() ? found->second.c_str() : nullptr;
}

bool ParseArguments(const std::vector<std::string>& words, const VerbSyntax& syntax,
                    Arguments* arguments, std::string* error) {
  Arguments parsed;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A word shorter than two characters or not starting with "--" is positional, so "-" and "-x"
    // count as positionals.
    if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
      parsed.positionals.push_back(word);
    } else if (word == "--help" || syntax.switches.count(word) != 0) {
      parsed.switches.insert(word);
    } else if (syntax.options.count(word) != 0) {
      if (i + 1 == words.size()) {
        *error = word + " needs a value";
        return false;
      }
      // The next word is taken as the value even when it starts with "--"; a repeated option keeps
      // its last value.
      parsed.options[word] = words[++i];
    } else {
      *error = "unknown option " + AnsiToUtf8(word);
      return false;
    }
  }
  if (!parsed.Has("--help") && parsed.positionals.size() != syntax.positionals) {
    *error = parsed.positionals.size() < syntax.positionals ? "missing arguments"
                                                            : "too many arguments";
    return false;
  }
  *arguments = std::move(parsed);
  return true;
}
