#include "ScratchFolder.h"

#include "text_engine/EngineConfigFile.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace text_engine;

namespace {

// The keys and the value kinds each takes, as the settings file documents
// them.
enum class Kind { String, StringOrNone, Bool, Integer, Number };
const std::vector<std::pair<std::string, Kind>> kKeys {
    {"font_option", Kind::String},
    {"font_face", Kind::String},
    {"mode", Kind::String},
    {"sample_text", Kind::String},
    {"script_url", Kind::StringOrNone},
    {"preserve_text", Kind::Bool},
    {"enable_defects", Kind::Bool},
    {"script_enable", Kind::Bool},
    {"script_quiet", Kind::Bool},
    {"random_alt", Kind::Bool},
    {"reflow_svg2", Kind::Bool},
    {"constrain_to_box", Kind::Bool},
    {"no_matching", Kind::Bool},
    {"alt_matching", Kind::Bool},
    {"sig_enable", Kind::Bool},
    {"check_updates", Kind::Bool},
    {"letter_spacing", Kind::Integer},
    {"word_spacing", Kind::Integer},
    {"overflow", Kind::Integer},
    {"baseline_var", Kind::Integer},
    {"indent_var", Kind::Integer},
    {"kern_var", Kind::Integer},
    {"size_var", Kind::Integer},
    {"leading_var", Kind::Integer},
    {"scrunch", Kind::Integer},
    {"rand_seed", Kind::Integer},
    {"script_mistakes", Kind::Integer},
    {"script_timeout", Kind::Number},
    {"max_scale_to_fit", Kind::Number},
    {"signature_scale", Kind::Number},
    {"max_scrunch", Kind::Number},
    {"curve_tolerance", Kind::Number},
};

bool takes(Kind kind, const ConfigValue &value)
{
    switch (kind) {
    case Kind::String:
        return std::holds_alternative<std::string>(value);
    case Kind::StringOrNone:
        return std::holds_alternative<std::string>(value) || std::holds_alternative<std::monostate>(value);
    case Kind::Bool:
        return std::holds_alternative<bool>(value);
    case Kind::Integer:
        return std::holds_alternative<std::int32_t>(value);
    case Kind::Number:
        return std::holds_alternative<std::int32_t>(value) || std::holds_alternative<double>(value);
    }
    return false;
}

// Whether two option records differ anywhere.
bool sameOptions(const RenderOptions &a, const RenderOptions &b)
{
    for (const ConfigKey &key : configKeys()) {
        const bool same = std::visit([&](auto member) { return a.*member == b.*member; }, key.field);
        if (!same)
            return false;
    }
    return a.target_ids == b.target_ids && a.user_signature == b.user_signature
        && a.signature_width == b.signature_width && a.distort_signature == b.distort_signature
        && a.script_mode == b.script_mode && a.break_policy == b.break_policy
        && a.force_process == b.force_process && a.start_word == b.start_word
        && a.report_metrics == b.report_metrics;
}

std::string errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "<no error>";
}

}  // namespace

TEST(EngineConfigFile, EveryKeySetsItsOwnOptionFromTheKindsItTakes)
{
    std::set<std::string> names;
    for (const ConfigKey &key : configKeys())
        names.insert(std::string(key.name));
    ASSERT_EQ(names.size(), kKeys.size());

    const std::vector<ConfigValue> values {
        std::monostate {}, true, false, std::int32_t {4242}, 0.375, std::string("zz")};
    for (const auto &[name, kind] : kKeys) {
        ASSERT_TRUE(names.count(name)) << name;
        for (const ConfigValue &value : values) {
            SCOPED_TRACE(name + " / alternative " + std::to_string(value.index()));
            const RenderOptions before = makeRenderOptions("Face", "M 0 0");
            RenderOptions options = before;
            applyConfigValues({{name, value}}, options);
            if (!takes(kind, value)) {
                EXPECT_TRUE(sameOptions(options, before));
                continue;
            }
            // Only the key's own option may change.
            RenderOptions restored = options;
            for (const ConfigKey &key : configKeys())
                if (key.name == name)
                    std::visit([&](auto member) { restored.*member = before.*member; }, key.field);
            EXPECT_TRUE(sameOptions(restored, before));
        }
    }

    RenderOptions options;
    applyConfigValues(
        {{"script_url", std::monostate {}}, {"script_timeout", std::int32_t {3}}, {"letter_spacing", 1.5},
            {"rand_seed", std::int32_t {9}}, {"font_face", std::string("F")},
            {"sig_enable", std::int32_t {0}}, {"unknown", std::string("x")}},
        options);
    EXPECT_EQ(options.script_url, "");
    EXPECT_EQ(options.script_timeout, 3.0);
    EXPECT_EQ(options.letter_spacing, 100);
    EXPECT_EQ(options.rand_seed, 9);
    EXPECT_EQ(options.font_face, "F");
    EXPECT_TRUE(options.sig_enable);
}

TEST(EngineConfigFile, EachKeyReachesTheOptionOfItsName)
{
    const ConfigValues values
        = parsePyConfig("font_option = 'o'\nfont_face = 'f'\nmode = 'm'\n"
                        "sample_text = 's'\nscript_url = 'u'\npreserve_text = True\n"
                        "enable_defects = True\nscript_enable = False\n"
                        "script_quiet = False\nrandom_alt = False\nreflow_svg2 = False\n"
                        "constrain_to_box = True\nno_matching = True\n"
                        "alt_matching = False\nsig_enable = False\n"
                        "check_updates = False\nletter_spacing = 1\nword_spacing = 2\n"
                        "overflow = 3\nbaseline_var = 4\nindent_var = 5\nkern_var = 6\n"
                        "size_var = 7\nleading_var = 8\nscrunch = 9\nrand_seed = 10\n"
                        "script_mistakes = 11\nscript_timeout = 1.5\n"
                        "max_scale_to_fit = 2.5\nsignature_scale = 3.5\n"
                        "max_scrunch = 0.5\ncurve_tolerance = 0.25\n",
            "all.py");
    RenderOptions o;
    applyConfigValues(values, o);
    EXPECT_EQ(std::vector<std::string>({o.font_option, o.font_face, o.mode, o.sample_text, o.script_url}),
        std::vector<std::string>({"o", "f", "m", "s", "u"}));
    EXPECT_EQ(
        std::vector<bool>({o.preserve_text, o.enable_defects, o.script_enable, o.script_quiet, o.random_alt,
            o.reflow_svg2, o.constrain_to_box, o.no_matching, o.alt_matching, o.sig_enable, o.check_updates}),
        std::vector<bool>({true, true, false, false, false, false, true, true, false, false, false}));
    EXPECT_EQ(
        std::vector<std::int32_t>({o.letter_spacing, o.word_spacing, o.overflow, o.baseline_var, o.indent_var,
            o.kern_var, o.size_var, o.leading_var, o.scrunch, o.rand_seed, o.script_mistakes}),
        std::vector<std::int32_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(std::vector<double>({o.script_timeout, o.max_scale_to_fit, o.signature_scale, o.max_scrunch,
                  o.curve_tolerance}),
        std::vector<double>({1.5, 2.5, 3.5, 0.5, 0.25}));
}

TEST(EngineConfigFile, TheBuiltInFileHoldsTheDefaults)
{
    const RenderOptions defaults = makeRenderOptions("PlumoSpeculation", "");
    RenderOptions options = defaults;
    options.script_url = "set before";
    loadConfigFile(TEXT_ENGINE_CONFIG_FILE, options);
    EXPECT_EQ(options.script_url, "");
    EXPECT_TRUE(sameOptions(options, defaults));
}

TEST(EngineConfigFile, PyValuesAreReadAsPythonWritesThem)
{
    const std::string content = "import os\n"
                                "rand_seed = 007\n"
                                "script_timeout = .5\n"
                                "script_url = None\n"
                                "font_face = \"X\" # the face\n"
                                "sample_text = 'a # b'\n"
                                "mode = \"x\" 'y\"\n"
                                "\"\"\"\n"
                                "overflow = 3\n"
                                "still inside \"\"\" font_option = \"no\"\n"
                                "'''a whole block string on one line'''\n"
                                "letter_spacing = -20\n"
                                "word_spacing =\n"
                                "kern_var = # nothing\n"
                                "if x: y\n"
                                "size_var = 1\n"
                                "size_var = 2\n"
                                "max_scrunch = 1.\n"
                                "max_scale_to_fit = 4\n";
    const ConfigValues values = parsePyConfig(content, "conf.py");
    RenderOptions options;
    applyConfigValues(values, options);
    EXPECT_EQ(options.rand_seed, 7);
    EXPECT_EQ(options.script_timeout, 0.5);
    EXPECT_EQ(options.script_url, "");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values.at("script_url")));
    EXPECT_EQ(options.font_face, "X");
    EXPECT_EQ(options.sample_text, "a # b");
    EXPECT_EQ(options.mode, "x\" 'y");
    EXPECT_EQ(options.overflow, 0);
    EXPECT_EQ(options.font_option, "other");
    EXPECT_EQ(options.letter_spacing, -20);
    EXPECT_FALSE(values.count("word_spacing"));
    EXPECT_FALSE(values.count("kern_var"));
    EXPECT_EQ(options.size_var, 2);
    EXPECT_EQ(options.max_scrunch, 1.0);
    EXPECT_EQ(options.max_scale_to_fit, 4.0);
}

TEST(EngineConfigFile, BadPyValuesNameTheFileAndLine)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"a = true", "p.py:3: Unrecognized value: true"},
        {"a = +1", "p.py:3: Unrecognized value: +1"},
        {"a = 1e5", "p.py:3: Unrecognized value: 1e5"},
        {"a = [1]", "p.py:3: Unrecognized value: [1]"},
        {"a = 1.2.3", "p.py:3: Unrecognized value: 1.2.3"},
        {"a = -", "p.py:3: Unrecognized value: -"},
        {"a = \"", "p.py:3: Unrecognized value: \""},
        {"a = 2147483648", "p.py:3: Invalid integer: 2147483648"},
        {"a = -2147483649", "p.py:3: Invalid integer: -2147483649"},
    };
    for (const auto &[line, message] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(errorOf([&] { parsePyConfig("# first\n\n" + line + "\n", "p.py"); }), message);
    }
    // Block-string lines count too.
    EXPECT_EQ(
        errorOf([] { parsePyConfig("'''\nx\n'''\nb = yes\n", "p.py"); }), "p.py:4: Unrecognized value: yes");
    EXPECT_EQ(parsePyConfig("a = -2147483648", "p.py").at("a"), ConfigValue(std::int32_t {-2147483647 - 1}));
}

TEST(EngineConfigFile, FilesAreChosenByExtensionAndAFailingFileChangesNothing)
{
    ScratchFolder folder;
    const std::string toml = folder.write("a.TOML", "letter_spacing = 80\nfont_face = \"T\"\n");
    const std::string py = folder.write("b.Py", "letter_spacing = 70\n");
    RenderOptions options;
    loadConfigFile(toml, options);
    EXPECT_EQ(options.letter_spacing, 80);
    loadConfigFile(py, options);
    EXPECT_EQ(options.letter_spacing, 70);
    EXPECT_EQ(options.font_face, "T");

    const std::string dotted = folder.path("dir.d");
    std::filesystem::create_directory(dotted);
    for (const std::string &path :
        {folder.path("x.cfg"), folder.path("noext"), folder.path("trailing."), dotted + "/plain"}) {
        EXPECT_EQ(errorOf([&] { loadConfigFile(path, options); }),
            "Unknown config file format: " + path + " (expected .toml or .py extension)");
    }
    EXPECT_EQ(errorOf([&] { loadConfigFile(folder.path("gone.py"), options); }),
        "Cannot open config file: " + folder.path("gone.py"));
    EXPECT_EQ(errorOf([&] { loadConfigFile(folder.path("gone.toml"), options); }),
        "TOML parse error: File could not be opened for reading");

    const RenderOptions before = options;
    const std::string badPy = folder.write("bad.py", "letter_spacing = 10\nword_spacing = nope\n");
    EXPECT_EQ(errorOf([&] { loadConfigFile(badPy, options); }), badPy + ":2: Unrecognized value: nope");
    const std::string badToml = folder.write("bad.toml", "letter_spacing = 10\nword_spacing = = 3\n");
    EXPECT_EQ(errorOf([&] { loadConfigFile(badToml, options); }).rfind("TOML parse error: ", 0), 0u);
    EXPECT_TRUE(sameOptions(options, before));
}

TEST(EngineConfigFile, TomlReadsOnlyTopLevelValuesOfTheRightKind)
{
    ScratchFolder folder;
    const std::string path = folder.write("c.toml",
        "letter_spacing = 1.5\n"
        "script_timeout = 3\n"
        "rand_seed = 4294967303\n"
        "sig_enable = 0\n"
        "font_face = 12\n"
        "kern_var.x = 4\n"
        "target_ids = [\"a\"]\n"
        "[section]\n"
        "word_spacing = 50\n");
    RenderOptions options;
    loadTomlConfig(path, options);
    EXPECT_EQ(options.letter_spacing, 100);
    EXPECT_EQ(options.script_timeout, 3.0);
    EXPECT_EQ(options.rand_seed, 7);
    EXPECT_TRUE(options.sig_enable);
    EXPECT_EQ(options.font_face, "PlumoSpeculation");
    EXPECT_EQ(options.kern_var, 15);
    EXPECT_TRUE(options.target_ids.empty());
    EXPECT_EQ(options.word_spacing, 100);
}

TEST(EngineConfigFile, AFolderIsReadWithOrWithoutItsTrailingSeparator)
{
    ScratchFolder folder;
    RenderOptions options;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadConfigFromDirectory(folder.path(""), options));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    folder.write("strokefont_conf.toml", "overflow = 2\n");
    const std::string bare = folder.path("x").substr(0, folder.path("x").size() - 2);
    for (const std::string &directory : {bare, bare + "/"}) {
        RenderOptions read;
        EXPECT_TRUE(loadConfigFromDirectory(directory, read)) << directory;
        EXPECT_EQ(read.overflow, 2);
    }

    folder.write("strokefont_conf.toml", "overflow = \n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadConfigFromDirectory(bare, options));
    const std::string warning = testing::internal::GetCapturedStderr();
    const std::string prefix = "Warning: Error loading " + bare + "/strokefont_conf.toml: TOML parse error: ";
    EXPECT_EQ(warning.rfind(prefix, 0), 0u) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    EXPECT_EQ(warning.back(), '\n');
    EXPECT_EQ(options.overflow, 0);
}
