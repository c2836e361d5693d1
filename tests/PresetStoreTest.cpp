// The preset store on a temporary root: names, references, listing, the factory
// presets, atomic saves and lenient, safe loads.

#include "presets/PresetStore.h"
#include "engine/ParameterIds.h"
#include "processor/ParameterLayout.h"

#include "BinaryData.h"

#include "ScopedPermissionsApply.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zolv::PresetError;
using zolv::PresetStore;

namespace
{
using zolv::test::TemporaryFolder;
using zolv::test::ScopedPermissionsApply;

/** The plug-in's parameter tree without the rest of the processor, so that no store
    of a processor ever touches the user's own preset folder. */
class ParameterHost final : public juce::AudioProcessor
{
public:
    ParameterHost() = default;

    const juce::String getName() const override { return "ZOLV"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Returns the value in the parameter's own units, not the 0 to 1 form that a host sees. The id
    // must exist: getRawParameterValue returns null for an unknown one and the result is
    // dereferenced here.
    float get (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

    // Takes a value in the parameter's own units, such as -31 for "Threshold".
    // setValueNotifyingHost expects 0 to 1, so the value goes through the parameter's range first.
    // As in get, the id must be a known one.
    void set (const char* id, float value)
    {
        parameters.getParameter (id)->setValueNotifyingHost (parameters.getParameterRange (id).convertTo0to1 (value));
    }

    // A snapshot keyed by id, so that two hosts, or one host before and after a load, can be
    // compared with a single ==. The floats are compared exactly, without a tolerance.
    std::map<juce::String, float> values() const
    {
        std::map<juce::String, float> all;
        for (const auto* id : zolv::ids::all)
            all[id] = get (id);
        return all;
    }

    // The tree type "ZOLVParams" is also the root tag that presetText writes by default and that
    // the tests expect in saved files. Change it in one place and the handwritten presets no
    // longer match.
    juce::AudioProcessorValueTreeState parameters { *this, nullptr, "ZOLVParams", zolv::createParameterLayout() };
};

/** A store on a fresh temporary root, with the factory presets installed. */
struct StoreOnTemporaryRoot
{
    // FactoryInstall::skip keeps the constructor from installing anything. The body then installs
    // explicitly, which makes the fixture independent of the once-per-process installation that
    // another test in the same run may already have used up.
    explicit StoreOnTemporaryRoot (bool withFactoryPresets = true)
        : store (host.parameters, temp / "Presets", PresetStore::FactoryInstall::skip)
    {
        if (withFactoryPresets)
            store.installFactoryPresets();
    }

    const juce::File& root() const { return store.getPresetRoot(); }

    // The order of these members matters. The store is built from temp and host, so both must be
    // declared before it, and destruction in reverse order removes the store first and the folder
    // last.
    TemporaryFolder temp;
    ParameterHost host;
    PresetStore store;
};

/** folder / name, with name taken literally (File::getChildFile reads "~" as home). */
juce::File literal (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

// Makes the parent folders first, so a test can name a nested path at once. The arguments after
// the text ask for UTF-8 without a byte order mark and for line endings left as they are, so the
// file holds just the given text. EXPECT is used because ASSERT cannot return from a function that
// has a return value.
juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
    return file;
}

// Wraps params in a declaration and a root element. params goes in as it stands, without escaping,
// which lets a test place odd elements or malformed markup in the file; another root name gives a
// well-formed document of the wrong kind.
juce::String presetText (const juce::String& params, const juce::String& root = "ZOLVParams")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n" + params + "</" + root + ">\n";
}

// The value is not escaped either: "<?x?>-10.0" lands in the attribute character for character,
// which the tests of broken files depend on.
juce::String param (const char* id, const juce::String& value)
{
    return juce::String ("  <PARAM id=\"") + id + "\" value=\"" + value + "\"/>\n";
}

/** Every name in a folder, hidden files included. */
juce::StringArray namesIn (const juce::File& folder)
{
    // The search leaves out the flag that ignores hidden files, so a leftover temporary file with
    // a leading dot would show up in a comparison. It does not go into subfolders. The sort is
    // case-sensitive, and an expected list has to be sorted the same way.
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}


// An ASSERT that fails here leaves only this function, not the calling test, which carries on with
// the old mode and a recorded failure.
void setMode (const juce::File& file, mode_t mode)
{
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0) << file.getFullPathName();
}
} // namespace

//==============================================================================
TEST (PresetStoreNames, SanitisePresetNameMakesPortableFileNames)
{
    const juce::String seventy = juce::String::repeatedString ("abcdefghij", 7);
    // 63 letters, three spaces and a "y" make 67 characters. The limit of 64 falls right after one
    // space, so trimming has to happen after the cut as well, or the name would end in a space.
    const juce::String sixtyThreeAndSpaces = juce::String::repeatedString ("x", 63) + "   y";

    struct Case { juce::String name; juce::String expected; };
    // Device names are compared ignoring case and on the part before the dot, so "com1.backup" is
    // refused while "COM0" and "COM10" pass. One ".vel" goes, in either case: "Snare.vel.vel"
    // keeps the inner one. In "  My:Preset?.vel " the suffix is removed, ":" and "?" become spaces
    // and the outer spaces go, leaving "My Preset". The literal "\x01" "bell" is split because "b"
    // and "e" are hex digits and would otherwise join the escape.
    const Case cases[] = {
        { "  My:Preset?.vel ", "My Preset" },
        { "a//b", "a b" },
        { "CON", "" },
        { "con.txt", "" },
        { "Aux", "" },
        { "nul.vel", "" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "LPT3", "" },
        { "com1.backup", "" },
        { "...", "" },
        { ".", "" },
        { "..", "" },
        { "", "" },
        { "   ", "" },
        { ".vel", "" },
        { "Kick   Tight...", "Kick Tight" },
        { "Kick Tight. . .", "Kick Tight" },
        { seventy, seventy.substring (0, 64) },
        // Cut at 64, then the space left at the end goes as well.
        { sixtyThreeAndSpaces, juce::String::repeatedString ("x", 63) },
        { "Tab\there\r\nand\x01" "bell", "Tab here and bell" },
        { "<a|b>\"c\"*d\\e", "a b c d e" },
        { "Snare.VEL", "Snare" },
        { "Snare.vel.vel", "Snare.vel" },
        // Hidden files and names that read as home folders are refused.
        { ".hidden", "" },
        { "~root", "" },
        { " ~/x", "" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe5\xa4\xaa\xe9\xbc\x93")),
          juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe5\xa4\xaa\xe9\xbc\x93")) },
        // Counted in code points: 70 two-byte letters keep 64 of them.
        { juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 70),
          juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 64) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::sanitisePresetName (c.name), c.expected) << "name: \"" << c.name << "\"";
}

TEST (PresetStoreNames, NormalisePresetRefAndDisplayName)
{
    struct Case { const char* reference; const char* normalised; };
    // Backslashes count as slashes, runs of either shrink to one, and slashes at the front go.
    // With the C++ escapes undone the third input is \\User\\Drums\Snare 1.vel, which gives
    // "User/Drums/Snare 1". In "User/My Preset .vel" the space that the removed suffix exposes is
    // trimmed too.
    const Case cases[] = {
        { "  Factory/Default  ", "Factory/Default" },
        { "/Factory//Default.VEL", "Factory/Default" },
        { "\\\\User\\\\Drums\\Snare 1.vel", "User/Drums/Snare 1" },
        { "User/My Preset .vel", "User/My Preset" },
        { "///", "" },
        { "a////b", "a/b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::normalisePresetRef (c.reference), c.normalised) << "reference: \"" << c.reference << "\"";

    // The display name is what follows the last slash. When nothing follows it, as in "User/", the
    // reference comes back whole, so a list entry does not end up with an empty label.
    EXPECT_EQ (PresetStore::displayNameOf ("Factory/Kick Super Tight"), "Kick Super Tight");
    EXPECT_EQ (PresetStore::displayNameOf ("User/Drums/Snare 1"), "Snare 1");
    EXPECT_EQ (PresetStore::displayNameOf ("Bare"), "Bare");
    EXPECT_EQ (PresetStore::displayNameOf ("User/"), "User/");
}

TEST (PresetStoreNames, ResourceNameFor)
{
    // Maps a file name to the identifier under which the embedded data is found: spaces and dots
    // become underscores, and a leading digit gets an underscore in front because a C++ identifier
    // cannot start with one. The test of the factory presets looks up its bytes through this
    // function.
    EXPECT_EQ (PresetStore::resourceNameFor ("Kick Super Tight.vel"), "Kick_Super_Tight_vel");
    EXPECT_EQ (PresetStore::resourceNameFor ("ZOLV GRID.png"), "ZOLV_GRID_png");
    EXPECT_EQ (PresetStore::resourceNameFor ("9 Lives.vel"), "_9_Lives_vel");
}

//==============================================================================
TEST (PresetStore, ResolvePresetStaysInsideTheRoot)
{
    // The factory presets are needed here: a bare name resolves to a file that exists, so "Kick
    // Super Tight" would give nothing in an empty root.
    StoreOnTemporaryRoot fixture;
    const auto& root = fixture.root();
    const auto factory = fixture.store.getFactoryFolder();
    const auto user = fixture.store.getUserFolder();

    struct Case { const char* reference; juce::File expected; };
    // Three outcomes are covered. A reference with a folder gives a path whether or not the file
    // is there; a bare name needs an existing file, so "Missing Preset" and "~root" give nothing;
    // a reference with ".." or a colon is refused outright, not shortened to something that would
    // fit.
    const Case cases[] = {
        { "Kick Super Tight", factory.getChildFile ("Kick Super Tight.vel") },
        { "Factory/Kick Super Tight", factory.getChildFile ("Kick Super Tight.vel") },
        { "/Factory//Default.VEL", factory.getChildFile ("Default.vel") },
        { "\\Factory\\Default", factory.getChildFile ("Default.vel") },
        { " Default.vel ", factory.getChildFile ("Default.vel") },
        // With a folder, the file need not exist yet.
        { "User/My Preset", user.getChildFile ("My Preset.vel") },
        { "User/Drums/Snare 1", user.getChildFile ("Drums/Snare 1.vel") },
        // Names are taken literally, "~" included: never a home folder.
        { "Factory/~", literal (factory, "~.vel") },
        { "~/x", literal (root, "~/x.vel") },
        { "//~root/x", literal (root, "~root/x.vel") },
        // An absolute path is read as a reference below the root.
        { "/etc/passwd", root.getChildFile ("etc/passwd.vel") },
        // Nothing.
        { "", {} },
        { "   ", {} },
        { ".vel", {} },
        { "User/", {} },
        { "Missing Preset", {} },
        { "User/../../x", {} },
        { "../../etc", {} },
        { "..", {} },
        { "Factory/..", {} },
        { "C:/x", {} },
        { "C:\\Windows\\x", {} },
        { "User/a:b", {} },
        { "~", {} },
        { "~root", {} },
    };

    for (const auto& c : cases)
    {
        const auto resolved = fixture.store.resolvePreset (c.reference);
        // An empty juce::File has an empty path, so the cases that expect nothing match only when
        // the reference was not resolved at all.
        EXPECT_EQ (resolved.getFullPathName(), c.expected.getFullPathName()) << "reference: \"" << c.reference << "\"";
        if (resolved != juce::File())
        {
            // A second check, independent of the expected path: if a row of the table were wrong,
            // a result outside the root would still fail.
            EXPECT_TRUE (resolved.isAChildOf (root)) << "reference: \"" << c.reference << "\"";
        }
    }
}

TEST (PresetStore, BareNameFindsTheUserPresetBeforeTheFactoryOne)
{
    StoreOnTemporaryRoot fixture;
    const auto factoryFile = fixture.store.getFactoryFolder().getChildFile ("Kick Super Tight.vel");
    // Asked before the user preset is written, so the factory file is the one match. The same bare
    // name must switch to the user file below, while the reference with "Factory/" stays where it
    // was.
    EXPECT_EQ (fixture.store.resolvePreset ("Kick Super Tight"), factoryFile);

    const auto userFile = writeFile (fixture.store.getUserFolder().getChildFile ("Kick Super Tight.vel"),
                                     presetText (param ("Mode", "2.0")));
    EXPECT_EQ (fixture.store.resolvePreset ("Kick Super Tight"), userFile);
    EXPECT_EQ (fixture.store.resolvePreset ("Factory/Kick Super Tight"), factoryFile);

    // A folder of that name is not a preset.
    fixture.store.getUserFolder().getChildFile ("Folder.vel").createDirectory();
    EXPECT_EQ (fixture.store.resolvePreset ("Folder"), juce::File());
}

TEST (PresetStore, ListPresetsListsFilesInFoldersOnly)
{
    StoreOnTemporaryRoot fixture;
    const auto& root = fixture.root();
    const auto user = fixture.store.getUserFolder();

    // A file directly in the root has no folder for its reference to start with, so it must stay
    // out of the list even though its extension is right.
    writeFile (root.getChildFile ("Loose.vel"), presetText (""));
    writeFile (user.getChildFile ("Drums/name.vel"), presetText (""));
    writeFile (user.getChildFile ("Preset 10.vel"), presetText (""));
    writeFile (user.getChildFile ("Preset 2.vel"), presetText (""));
    writeFile (user.getChildFile ("notes.txt"), "not a preset");
    writeFile (root.getChildFile ("Other/Deep/x.vel"), presetText (""));
    user.getChildFile ("Folder.vel").createDirectory();
    // Names that are not UTF-8 (copied from another system, say) are passed over,
    // files and folders alike.
    const std::string badNames[] = { "Caf\xe9.vel", "\xc0\xbe.vel", "\xff/inside.vel" };
    for (const auto& badName : badNames)
    {
        // The path is put together as bytes in a std::string and handed to POSIX calls, because a
        // juce::String holds decoded text and could not carry these names unchanged.
        const auto path = user.getFullPathName().toStdString() + "/" + badName;
        // Finds out whether the bad name includes a folder of its own. If the user path is 20
        // bytes long, its separator is at index 20. For "Caf\xe9.vel" that is the last slash, and
        // no folder is made. For "\xff/inside.vel" the last slash is at 22, so the folder before
        // it has to exist first.
        if (const auto slash = path.rfind ('/'); slash > (size_t) user.getFullPathName().getNumBytesAsUTF8())
        {
            ASSERT_EQ (::mkdir (path.substr (0, slash).c_str(), 0755), 0);
        }
        // The file stays empty. Its name alone is under test, and the descriptor is closed at
        // once.
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE (fd, 0) << path;
        ::close (fd);
    }
    // A link back up the tree must not make the listing endless.
    ASSERT_TRUE (root.createSymbolicLink (user.getChildFile ("Loop"), true));

    // The list has to be taken while the undecodable names and the link are still on disk; the
    // calls that follow remove the names again.
    const auto references = fixture.store.listPresets();

    // The framework's own folder walk (the fixture's clean-up) must never meet them.
    for (const auto& badName : badNames)
        ::unlink ((user.getFullPathName().toStdString() + "/" + badName).c_str());
    ::rmdir ((user.getFullPathName().toStdString() + "/\xff").c_str());

    // The expected order is a plain case-sensitive sort, so "User/Preset 10" comes before
    // "User/Preset 2". Natural order is the business of PresetList, not of listPresets.
    juce::StringArray expected;
    for (const auto* fileName : PresetStore::getFactoryPresetFileNames())
        expected.add ("Factory/" + juce::String (fileName).upToLastOccurrenceOf (".vel", false, false));
    expected.addArray (juce::StringArray { "Other/Deep/x", "User/Drums/name", "User/Preset 10", "User/Preset 2" });
    expected.sort (false);

    // Whatever the link adds, it adds under User/Loop and the search ends.
    juce::StringArray withoutLoop;
    for (const auto& reference : references)
        if (! reference.startsWith ("User/Loop/"))
            withoutLoop.add (reference);

    EXPECT_EQ (withoutLoop, expected);
    EXPECT_FALSE (references.contains ("Loose"));
    // Sorts a copy of the whole result, entries found through the link included, so the order is
    // checked for those as well without fixing how many there are.
    auto sorted = references;
    sorted.sort (false);
    EXPECT_EQ (references, sorted);
}

TEST (PresetStore, StoreWithoutARootDoesNothingAndRefusesToSave)
{
    ParameterHost host;
    // An empty juce::File stands for a root that could not be determined. Construction has to
    // succeed anyway; lookups then give empty results and a save reports an error.
    PresetStore store (host.parameters, juce::File(), PresetStore::FactoryInstall::skip);

    EXPECT_EQ (store.resolvePreset ("Factory/Default"), juce::File());
    EXPECT_EQ (store.resolvePreset ("Default"), juce::File());
    EXPECT_TRUE (store.listPresets().isEmpty());

    // Starts with text in it, so that an empty string afterwards proves the failed save cleared
    // the output. A caller must not be left with the reference of an earlier save.
    juce::String reference = "stale";
    EXPECT_EQ (store.saveUserPreset ("My Preset", reference).code, PresetError::folderError);
    EXPECT_TRUE (reference.isEmpty());
}

//==============================================================================
TEST (PresetStore, FactoryPresetsAreTheEmbeddedBytesWithTheShippedValues)
{
    StoreOnTemporaryRoot fixture;
    const auto factory = fixture.store.getFactoryFolder();

    // In the order In, Out, Threshold, Tail, Reduction, Debleed, Hold, Mode, Mixing,
    // ScHpfFreq, ScLpfFreq, ScTransientDesigner, AdvancedPanelVisible, Bypass.
    const char* const ids[] = { "In", "Out", "Threshold", "Tail", "Reduction", "Debleed", "Hold", "Mode", "Mixing",
                                "ScHpfFreq", "ScLpfFreq", "ScTransientDesigner", "AdvancedPanelVisible", "Bypass" };
    // Value i of a row belongs to ids[i], so both must keep the same order and length. The values
    // stay text because they are compared twice: first with the attribute character by character,
    // then as floats after loading. A number here would lose the exact spelling, as in
    // "499.9999694824219".
    const std::map<juce::String, std::vector<const char*>> table {
        { "Default", { "0.0", "0.0", "-24.0", "100.0", "-120.0", "50.0", "50.0", "0.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Kick Natural Decay", { "0.0", "0.0", "-24.0", "499.9999694824219", "-120.0", "19.76484489440918", "221.8507995605469", "1.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Kick Starting Point", { "0.0", "0.0", "-24.0", "100.0", "-120.0", "50.0", "50.0", "1.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Kick Super Tight", { "0.0", "0.0", "-24.0", "75.29109191894531", "-120.0", "79.87655639648438", "39.65156555175781", "1.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Snare Natural Decay", { "0.0", "0.0", "-24.0", "506.0264587402344", "-120.0", "30.36406326293945", "42.5546875", "2.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Snare Starting Point", { "0.0", "0.0", "-24.0", "100.0", "-120.0", "50.0", "50.0", "2.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Snare Super Tight", { "0.0", "0.0", "-24.0", "79.75460815429688", "-120.0", "70.37030029296875", "37.71015930175781", "2.0", "1.0", "101.0", "3486.0", "100.0", "0.0", "0.0" } },
        { "Toms Natural Decay", { "0.0", "0.0", "-24.0", "853.7921142578125", "-120.0", "30.36406326293945", "50.0", "3.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Toms Starting Point", { "0.0", "0.0", "-24.0", "100.0", "-120.0", "50.0", "50.0", "3.0", "1.0", "10.0", "20000.0", "100.0", "0.0", "0.0" } },
        { "Toms Super Tight", { "0.0", "0.0", "-24.0", "100.0", "-120.0", "85.49217224121094", "29.70781707763672", "3.0", "1.0", "101.0", "3486.0", "100.0", "0.0", "0.0" } },
    };

    // Together with table.at in the loop, this compares both sets of names: a shipped preset
    // without a row throws there, and a row without a shipped preset makes the sizes differ here.
    ASSERT_EQ (PresetStore::getFactoryPresetFileNames().size(), table.size());
    EXPECT_STREQ (PresetStore::getFactoryPresetFileNames()[0], "Default.vel");

    for (const auto* fileName : PresetStore::getFactoryPresetFileNames())
    {
        SCOPED_TRACE (fileName);
        const auto file = factory.getChildFile (fileName);
        ASSERT_TRUE (file.existsAsFile());

        int size = 0;
        // getNamedResource returns null for an unknown name and otherwise writes the length to
        // size. The installed file is then compared byte for byte, so a converted line ending
        // would count as a difference.
        const auto* embedded = BinaryData::getNamedResource (PresetStore::resourceNameFor (fileName).toRawUTF8(), size);
        ASSERT_NE (embedded, nullptr);
        juce::MemoryBlock installed;
        ASSERT_TRUE (file.loadFileAsData (installed));
        EXPECT_EQ (installed, juce::MemoryBlock (embedded, (size_t) size));

        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("ZOLVParams"));
        const auto& values = table.at (file.getFileNameWithoutExtension());
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto* element = xml->getChildByAttribute ("id", ids[i]);
            ASSERT_NE (element, nullptr) << ids[i];
            EXPECT_EQ (element->getStringAttribute ("value"), values[i]) << ids[i];
        }

        // Loaded, each parameter holds the stored value.
        ParameterHost host;
        // The host is created anew for each preset and starts from the defaults, so a value left
        // by the previous preset cannot hide a parameter that failed to load. The reader shares
        // the root and skips the installation, leaving the files as they are.
        PresetStore reader (host.parameters, fixture.root(), PresetStore::FactoryInstall::skip);
        ASSERT_TRUE (reader.loadPresetFile (file));
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (host.get (ids[i]), juce::String (values[i]).getFloatValue()) << ids[i];
    }

    // Comparing with the embedded bytes cannot notice a change in the embedded data itself. This
    // fixed length does, for one of the files.
    EXPECT_EQ (factory.getChildFile ("Kick Super Tight.vel").getSize(), 991);
}

TEST (PresetStore, InstallingAgainRestoresTheFactoryFilesAndLeavesOthersAlone)
{
    StoreOnTemporaryRoot fixture;
    const auto factory = fixture.store.getFactoryFolder();
    const auto tight = factory.getChildFile ("Kick Super Tight.vel");
    // Read before the edit below, as the content that the second installation has to bring back.
    const auto original = tight.loadFileAsString();

    writeFile (tight, "edited by hand");
    // Together with the edited and the deleted file, this covers three states that an installation
    // can meet: changed, foreign and absent. The first and last are restored; a name that is not
    // among the shipped ones must keep its bytes.
    const auto own = writeFile (factory.getChildFile ("Mine.vel"), presetText (param ("Mode", "3.0")));
    tight.getSiblingFile ("Default.vel").deleteFile();

    fixture.store.installFactoryPresets();

    EXPECT_EQ (tight.loadFileAsString(), original);
    EXPECT_TRUE (factory.getChildFile ("Default.vel").existsAsFile());
    EXPECT_EQ (own.loadFileAsString(), presetText (param ("Mode", "3.0")));

    // Exactly the shipped files and the user's own: no temporary files left behind.
    juce::StringArray expected { "Mine.vel" };
    for (const auto* fileName : PresetStore::getFactoryPresetFileNames())
        expected.add (fileName);
    expected.sort (false);
    EXPECT_EQ (namesIn (factory), expected);

    // An unknown name installs nothing.
    EXPECT_FALSE (PresetStore::installFactoryPreset ("Nope.vel", factory.getChildFile ("Nope.vel")));
    // A refused name must not leave an empty file behind either. In the check after this one the
    // target lies below a regular file, so no parent folder can be created for it.
    EXPECT_FALSE (factory.getChildFile ("Nope.vel").exists());
    // A target whose folder cannot be made fails without throwing.
    EXPECT_FALSE (PresetStore::installFactoryPreset ("Default.vel", tight.getChildFile ("Default.vel")));
}

TEST (PresetStore, OnlyTheFirstStoreOfTheProcessInstallsTheFactoryPresets)
{
    TemporaryFolder first, second;
    ParameterHost host;

    // Some store may have installed them already in this process; after this one
    // has been made, one certainly has.
    PresetStore firstStore (host.parameters, first / "Presets");
    // Uses the constructor's default, which installs once per process and not once per root. It
    // must come after firstStore: by then the installation has been used up, so this store makes
    // its two folders but leaves Factory empty.
    PresetStore secondStore (host.parameters, second / "Presets");

    EXPECT_TRUE (secondStore.getFactoryFolder().isDirectory());
    EXPECT_TRUE (secondStore.getUserFolder().isDirectory());
    EXPECT_TRUE (namesIn (secondStore.getFactoryFolder()).isEmpty());
}

TEST (PresetStore, PluginRootIsBelowTheUsersApplicationDataFolder)
{
    // HOME points here during the test, so the constructor creates its folders in a temporary
    // place and not among the presets of whoever runs the tests.
    TemporaryFolder home;
    const auto* oldHome = ::getenv ("HOME");
    const auto hadHome = oldHome != nullptr;
    // A copy is needed because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string savedHome = hadHome ? oldHome : "";
    ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);

    {
        // The inner scope ends the life of the store and its host before HOME is put back.
        ParameterHost host;
        PresetStore store (host.parameters, "ZOLV");
        // On Linux the application data folder is by default .config below HOME, so the changed
        // variable moves the whole path. The store has to be made after that change.
        const auto expected = home.folder.getChildFile (".config/Velgar/ZOLV/Presets");
        EXPECT_EQ (store.getPresetRoot(), expected);
        EXPECT_EQ (store.getFactoryFolder(), expected.getChildFile ("Factory"));
        EXPECT_EQ (store.getUserFolder(), expected.getChildFile ("User"));
        EXPECT_TRUE (store.getFactoryFolder().isDirectory());
        EXPECT_TRUE (store.getUserFolder().isDirectory());
    }

    // Unset and empty are different states for a variable, so one that was not there before is
    // removed again and not set to an empty string. Later tests in the process see the environment
    // they would have had.
    if (hadHome)
        ::setenv ("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv ("HOME");
}

//==============================================================================
TEST (PresetStore, SavingWritesTheLiveStateAndReplacesThroughATemporaryFile)
{
    StoreOnTemporaryRoot fixture;
    auto& host = fixture.host;
    int beforeSaveCalls = 0;
    // The hook receives the XML after the state has been turned into it and before it is written,
    // so what it adds reaches the file. Here it adds one element, which the checks below look for
    // after the parameters.
    fixture.store.beforeSave = [&] (juce::XmlElement& xml)
    {
        ++beforeSaveCalls;
        xml.createNewChildElement ("LEARN_PROFILE")->setAttribute ("hits", 4);
    };

    // Three values and a root property are changed. The values must appear in the file; "isStateA"
    // belongs to the live tree and must not.
    host.set ("Threshold", -31.0f);
    host.set ("Mode", 2.0f);
    host.set ("Bypass", 1.0f);
    host.parameters.state.setProperty ("isStateA", true, nullptr);

    juce::String reference;
    // The name is sanitised before use: the outer spaces and ".vel" go and ":" becomes a space.
    // The returned reference names the file that was really written, not what was typed, so that
    // it can be resolved directly.
    auto result = fixture.store.saveUserPreset ("  My:Preset.vel", reference);
    ASSERT_TRUE (result.wasOk()) << result.message;
    EXPECT_EQ (result.message, "");
    EXPECT_EQ (reference, "User/My Preset");
    EXPECT_EQ (beforeSaveCalls, 1);

    const auto file = fixture.store.getUserFolder().getChildFile ("My Preset.vel");
    EXPECT_EQ (fixture.store.resolvePreset (reference), file);
    const auto text = file.loadFileAsString();
    // Fixes the layout of the file down to the bytes: CRLF line ends, an empty line after the
    // declaration, a root tag without attributes and the id as the first attribute of a parameter.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZOLVParams>\r\n  <PARAM id=\""));
    EXPECT_TRUE (text.endsWith ("</ZOLVParams>\r\n"));
    EXPECT_FALSE (text.contains ("isStateA"));

    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    // 14 parameters and the element from beforeSave make 15 children. The added one is last, at
    // index 14.
    EXPECT_EQ (xml->getNumChildElements(), 15);
    EXPECT_EQ (xml->getChildElement (14)->getTagName(), "LEARN_PROFILE");
    for (const auto* id : zolv::ids::all)
        EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << id;
    EXPECT_EQ (xml->getChildByAttribute ("id", "Threshold")->getDoubleAttribute ("value"), -31.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "Bypass")->getDoubleAttribute ("value"), 1.0);

    // The second save replaces the file; nothing else is left in the folder.
    host.set ("Threshold", -12.0f);
    result = fixture.store.saveUserPreset ("My Preset", reference);
    ASSERT_TRUE (result.wasOk()) << result.message;
    // The folder listing includes hidden files, so a single name shows both that no second copy
    // was made and that the temporary file is gone.
    EXPECT_EQ (namesIn (fixture.store.getUserFolder()), juce::StringArray ("My Preset.vel"));
    EXPECT_EQ (juce::XmlDocument::parse (file)->getChildByAttribute ("id", "Threshold")->getDoubleAttribute ("value"), -12.0);

    // Read back into a fresh tree, the saved values return.
    ParameterHost other;
    PresetStore reader (other.parameters, fixture.root(), PresetStore::FactoryInstall::skip);
    ASSERT_TRUE (reader.loadPresetFile (reader.resolvePreset ("My Preset")));
    // Exact equality across all parameters: the text form of a float must lose nothing on its way
    // to the file and back. The values reach a different host, so they can have come from nowhere
    // but the file.
    EXPECT_EQ (other.values(), host.values());
}

TEST (PresetStore, InvalidNamesAreRefusedBeforeAnythingIsWritten)
{
    StoreOnTemporaryRoot fixture (false);
    // Sanitising leaves nothing of these names, each for its own reason: "CON" and "lpt1.txt" are
    // device names, "..." is trimmed away, and in "//" and "?*" the characters turn into spaces
    // that are then trimmed.
    for (const auto* name : { "", "  ", "CON", "lpt1.txt", "...", "//", "?*" })
    {
        juce::String reference = "stale";
        const auto result = fixture.store.saveUserPreset (name, reference);
        EXPECT_EQ (result.code, PresetError::invalidName) << name;
        // The number is checked beside the enumerator, so renumbering PresetError would be noticed
        // even where the names still compile.
        EXPECT_EQ (result.getCode(), 1);
        EXPECT_EQ (result.message, "Invalid user preset name.");
        EXPECT_TRUE (reference.isEmpty());
        // The variant that does not report a reference has to refuse the same names.
        EXPECT_EQ (fixture.store.saveUserPresetFile (name).code, PresetError::invalidName) << name;
    }
    EXPECT_TRUE (namesIn (fixture.store.getUserFolder()).isEmpty());
}

TEST (PresetStore, NamesThatLookLikeHomeFoldersAreRefusedButOldFilesStillResolve)
{
    StoreOnTemporaryRoot fixture (false);
    juce::String reference;
    // The rule for new names is stricter than the one for lookup: saving refuses a leading "~",
    // while resolving takes it as an ordinary character.
    EXPECT_EQ (fixture.store.saveUserPreset ("~root", reference).code, PresetError::invalidName);
    EXPECT_TRUE (namesIn (fixture.store.getUserFolder()).isEmpty());

    // A file of that name saved before stays reachable, inside the user folder.
    literal (fixture.store.getUserFolder(), "~root.vel").replaceWithText ("<ZOLVParams/>");
    // The expected path comes from literal, since getChildFile would read "~root.vel" as a home
    // folder. The bare "~root" resolves now because a file of that name exists; without one it
    // gives nothing.
    EXPECT_EQ (fixture.store.resolvePreset ("User/~root"), literal (fixture.store.getUserFolder(), "~root.vel"));
    EXPECT_EQ (fixture.store.resolvePreset ("~root"), literal (fixture.store.getUserFolder(), "~root.vel"));
}

TEST (PresetStore, SavingOverALinkReplacesTheLinkNotWhatItPointsTo)
{
    StoreOnTemporaryRoot fixture (false);
    // Lies beside the root, not in it, but still in the temporary folder, so the fixture removes
    // it with the rest.
    const auto outside = writeFile (fixture.temp / "outside.vel", "outside the root");
    const auto link = fixture.store.getUserFolder().getChildFile ("Linked.vel");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    juce::String reference;
    // Opening the link for writing would change outside.vel. Moving a finished temporary file onto
    // the name replaces the link itself, and what it pointed to keeps its text.
    ASSERT_TRUE (fixture.store.saveUserPreset ("Linked", reference).wasOk());
    EXPECT_EQ (outside.loadFileAsString(), "outside the root");
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_NE (juce::XmlDocument::parse (link), nullptr);
}

TEST (PresetStore, FailedSavesReportTheirCodeAndKeepTheOldFile)
{
    StoreOnTemporaryRoot fixture (false);
    const auto user = fixture.store.getUserFolder();
    // Once privileges are dropped further down, another account has to pass through the root to
    // reach the files. Were it closed, each case would fail for that reason and not for its own.
    setMode (fixture.root(), 0755);
    const juce::String oldText = presetText (param ("Mode", "1.0"));

    // The user folder cannot be made: its path is taken by a file.
    {
        // Needs a root of its own, because the fixture's store has already made its User folder.
        // With a regular file at that path the constructor still has to succeed, and the failure
        // appears at the save.
        TemporaryFolder temp;
        ParameterHost host;
        writeFile (temp / "Presets/User", "a file where the folder should be");
        PresetStore store (host.parameters, temp / "Presets", PresetStore::FactoryInstall::skip);
        juce::String reference;
        const auto result = store.saveUserPreset ("My Preset", reference);
        EXPECT_EQ (result.code, PresetError::folderError);
        EXPECT_EQ (result.message, "Failed to create preset parent directory.");
        EXPECT_TRUE (reference.isEmpty());
        EXPECT_EQ ((temp / "Presets/User").loadFileAsString(), "a file where the folder should be");
    }

    // The target is a folder with something in it: the replace fails, and the
    // temporary file does not stay behind.
    {
        // A file cannot be renamed over a folder, so this save gets as far as the last step. The
        // temporary file has been written by then, which makes this the case that shows whether it
        // is cleaned up.
        const auto target = user.getChildFile ("Taken.vel");
        writeFile (target.getChildFile ("inside.txt"), "keep");
        const auto result = fixture.store.saveUserPresetFile ("Taken");
        EXPECT_EQ (result.code, PresetError::commitError);
        EXPECT_EQ (result.message, "Failed to replace preset target with temporary file.");
        EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), "keep");
        EXPECT_EQ (namesIn (user), juce::StringArray ("Taken.vel"));
        target.deleteRecursively();
    }

    // Permissions: a read-only target, a read-only folder, and a writable target in
    // a read-only folder (no temporary file can be made beside it).
    const auto readOnlyTarget = writeFile (user.getChildFile ("Read Only.vel"), oldText);
    const auto lockedFolder = user.getChildFile ("Locked");
    const auto inLockedFolder = writeFile (lockedFolder.getChildFile ("Writable.vel"), oldText);
    // The modes come after the files, since an unprivileged account could no longer create
    // anything in a folder with mode 0555. With 0666 the inner file is writable for whichever
    // account runs the save, so only its folder stands in the way.
    setMode (readOnlyTarget, 0444);
    setMode (inLockedFolder, 0666);
    setMode (lockedFolder, 0555);
    setMode (user, 0755);

    struct Case { juce::File target; PresetError code; const char* message; };
    // An existing target is judged by its own mode and a new one by its folder, which gives
    // noWriteAccess for the first two. The third target is writable and passes that check; the
    // save then stops when it tries to create the temporary file in the read-only folder.
    const Case cases[] = {
        { readOnlyTarget, PresetError::noWriteAccess, "Write access denied for preset target." },
        { lockedFolder.getChildFile ("New.vel"), PresetError::noWriteAccess, "Write access denied for preset target." },
        { inLockedFolder, PresetError::tempFileError, "Failed to open temporary preset file." },
    };

    std::vector<zolv::PresetResult> results;
    {
        // Root ignores permission bits, so the saves run with reduced rights for the length of
        // this scope. Only the results are collected here; the checks that read the files follow
        // once the scope has ended.
        ScopedPermissionsApply unprivileged;
        if (! unprivileged.permissionsApply())
            GTEST_SKIP() << "cannot drop root privileges to test permissions";
        for (const auto& c : cases)
            results.push_back (fixture.store.writeStateToFile (c.target));
    }

    // Results were added in the order of the cases, so the same index pairs them.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].target.getFullPathName());
        EXPECT_EQ (results[i].code, cases[i].code);
        EXPECT_EQ (results[i].message, cases[i].message);
    }
    EXPECT_EQ (readOnlyTarget.loadFileAsString(), oldText);
    EXPECT_EQ (inLockedFolder.loadFileAsString(), oldText);
    EXPECT_FALSE (lockedFolder.getChildFile ("New.vel").exists());
    // The failed saves left no temporary file and removed nothing.
    EXPECT_EQ (namesIn (lockedFolder), juce::StringArray ("Writable.vel"));

    // Makes the folder writable again, so that the clean-up can delete what is in it.
    setMode (lockedFolder, 0755);
}

//==============================================================================
TEST (PresetStore, BrokenFilesChangeNothing)
{
    StoreOnTemporaryRoot fixture (false);
    auto& host = fixture.host;
    // These values differ from those in the file texts below, which have Threshold -10 and Mode 1,
    // and they are not the defaults either. A partly applied preset and a reset to defaults would
    // therefore both show up.
    host.set ("Threshold", -40.0f);
    host.set ("Mode", 3.0f);
    host.set ("Tail", 300.0f);
    const auto before = host.values();
    // The tree is kept as well as the values, because a failed load could alter its properties or
    // children while the parameters still read the same.
    const auto treeBefore = host.parameters.copyState().toXmlString();

    // The hook must run for a successful load only; an owner that acted on a rejected file would
    // get out of step with the parameters.
    int afterLoadCalls = 0;
    fixture.store.afterLoad = [&] (const juce::XmlElement&) { ++afterLoadCalls; };

    const auto complete = presetText (param ("Threshold", "-10.0") + param ("Mode", "1.0"));
    const auto folder = fixture.store.getUserFolder();

    struct Case { const char* name; juce::String text; };
    // "wrong root" and "too large" are well-formed, so they must be turned away for the tag and
    // the length. The padding alone is as long as the limit, and the tags around it push the file
    // over. "truncated" starts like a good preset and breaks off, which shows that nothing is
    // applied before the whole text has been parsed.
    const Case cases[] = {
        { "truncated", complete.substring (0, complete.length() / 2) },
        { "not XML", "Threshold = -10" },
        { "empty", "" },
        { "wrong root", presetText (param ("Threshold", "-10.0"), "OtherParams") },
        { "binary", juce::String::repeatedString ("\x01\x02", 100) },
        { "only a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" },
        { "too large", presetText (param ("Threshold", "-10.0") + juce::String::repeatedString (" ", (int) PresetStore::maximumPresetFileBytes)) },
        // A processing instruction inside the root once sent the XML parser into an endless loop.
        { "stray processing instruction", juce::File (ZOLV_TEST_DATA_DIR).getChildFile ("preset-file-xml-hang.vel").loadFileAsString() },
        { "processing instruction in a value", presetText (param ("Threshold", "<?x?>-10.0")) },
    };

    for (const auto& c : cases)
    {
        const auto file = writeFile (folder.getChildFile (juce::String (c.name) + ".vel"), c.text);
        EXPECT_FALSE (fixture.store.loadPresetFile (file)) << c.name;
    }

    // Bytes the framework's strings cannot hold safely: overlong forms (the first
    // decodes to the terminator, the second to '>'), a surrogate, Latin-1.
    const auto good = presetText (param ("Threshold", "-10.0")).toStdString();
    // The bytes go right before "-10.0", inside an attribute value. The rest of the document stays
    // correct, so nothing but the encoding can be the reason for the refusal.
    for (const std::string bad : { "\xc0\x80", "\xc0\xbe", "\xed\xa0\x80", "\xe9" })
    {
        auto damaged = good;
        damaged.insert (damaged.find ("-10.0"), bad);
        const auto file = folder.getChildFile ("not-utf8.vel");
        // Written as raw data, since a detour through juce::String would decode the damaged bytes
        // before they reached the file.
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        EXPECT_FALSE (fixture.store.loadPresetFile (file)) << juce::String::toHexString (bad.data(), (int) bad.size());
    }

    // Missing files, folders and FIFOs are not read either.
    EXPECT_FALSE (fixture.store.loadPresetFile (folder.getChildFile ("missing.vel")));
    EXPECT_FALSE (fixture.store.loadPresetFile (juce::File()));
    EXPECT_FALSE (fixture.store.loadPresetFile (folder));
    // Opening a FIFO for reading normally waits for a writer, and there is none. The load has to
    // look at the kind of file before it opens it, or this test would hang.
    const auto fifo = folder.getChildFile ("pipe.vel");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_FALSE (fixture.store.loadPresetFile (fifo));

    // Checked once at the end for all the attempts above: any of them that applied a value,
    // changed the tree or called the hook would show here.
    EXPECT_EQ (afterLoadCalls, 0);
    EXPECT_EQ (host.values(), before);
    EXPECT_EQ (host.parameters.copyState().toXmlString(), treeBefore);
}

TEST (PresetStore, ValuesAreReadLenientlyAndClampedIntoRange)
{
    StoreOnTemporaryRoot fixture (false);
    auto& host = fixture.host;
    // Neither parameter is in the file. Both are moved off their defaults first, so that finding 0
    // and 10 after the load proves they were reset and not merely left alone.
    host.set ("In", 6.0f);
    host.set ("ScHpfFreq", 500.0f);

    struct Case { const char* id; const char* text; float expected; };
    // The text is turned into a number first and the number is clamped afterwards. That is why
    // "abc" gives 0 for Threshold but 20 for ScLpfFreq, whose range starts there. A leading number
    // is not picked out, so "12abc" gives 0 and not 12, while spaces around a number do no harm.
    const Case cases[] = {
        { "Threshold", "abc", 0.0f },           // not a number reads as 0
        { "AdvancedPanelVisible", "12abc", 0.0f },
        { "Debleed", "nan", 0.0f },             // nor does anything that is not finite
        { "Out", "inf", 0.0f },
        { "ScLpfFreq", "abc", 20.0f },          // 0, clamped to the bottom of the range
        { "Tail", "1e30", 1000.0f },            // huge values clamp to the top
        { "Hold", "-1e30", 0.0f },              // and to the bottom
        { "Reduction", "-1e999", -120.0f },
        { "Mode", "7", 3.0f },
        { "Mixing", "-5", 0.0f },
        { "ScTransientDesigner", "  42.5 ", 42.5f },
        { "Bypass", "1.0", 1.0f },
    };

    juce::String params;
    for (const auto& c : cases)
        params += param (c.id, c.text);
    // Unknown ids, attributes and elements are ignored; "In" and "ScHpfFreq" are
    // missing and take their defaults.
    params += param ("Unknown", "5.0") + "  <PARAM id=\"Threshold-x\"/>\n  <EXTRA a=\"1\"/>\n";
    // Adds an attribute to the root by replacing the tag in the text, as presetText has no
    // argument for it. It must be gone from the live tree after the load.
    const auto file = writeFile (fixture.store.getUserFolder().getChildFile ("Odd.vel"),
                                 presetText (params).replace ("<ZOLVParams>", "<ZOLVParams isStateA=\"1\">"));

    const juce::XmlElement* seen = nullptr;
    juce::String seenText;
    // The text is copied inside the hook because the XML element need not outlive the call. The
    // pointer is later compared with null and not followed.
    fixture.store.afterLoad = [&] (const juce::XmlElement& xml) { seen = &xml; seenText = xml.toString(); };
    ASSERT_TRUE (fixture.store.loadPresetFile (file));
    EXPECT_NE (seen, nullptr);
    // The owner gets the document as it was read, with unknown ids still in it; the filtering
    // affects the parameters and the tree.
    EXPECT_TRUE (seenText.contains ("Unknown"));

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (host.get (c.id), c.expected) << c.id << " = " << c.text;
        EXPECT_TRUE (std::isfinite (host.get (c.id))) << c.id;
    }
    EXPECT_FLOAT_EQ (host.get ("In"), 0.0f);
    EXPECT_FLOAT_EQ (host.get ("ScHpfFreq"), 10.0f);

    // The live tree agrees with the parameters, so a save writes what they hold.
    const auto tree = host.parameters.copyState();
    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    for (const auto& c : cases)
    {
        // Goes through text to a double, so the comparison works whether the tree holds the value
        // as a number or as a string.
        const auto value = tree.getChildWithProperty ("id", c.id).getProperty ("value");
        EXPECT_FLOAT_EQ ((float) value.toString().getDoubleValue(), c.expected) << c.id << " = " << value.toString();
    }
}

TEST (PresetStore, LoadingHandsTheLearnProfileToTheOwnerButNotToTheTree)
{
    StoreOnTemporaryRoot fixture;
    auto& host = fixture.host;

    juce::String profileHits;
    // getChildByName returns the first match, so of the two profiles in the file below the one
    // with 7 hits is read. profileHits keeps its old text when a document has no such element.
    fixture.store.afterLoad = [&] (const juce::XmlElement& xml)
    {
        if (const auto* profile = xml.getChildByName ("LEARN_PROFILE"))
            profileHits = profile->getStringAttribute ("hits");
    };

    const auto file = writeFile (fixture.store.getUserFolder().getChildFile ("Learned.vel"),
                                 presetText (param ("Mode", "2.0") + param ("Bypass", "1.0")
                                             + "  <LEARN_PROFILE mode=\"2\" hits=\"7\" valid=\"1\"/>\n"
                                             + "  <LEARN_PROFILE mode=\"1\" hits=\"3\" valid=\"1\"/>\n"));
    ASSERT_TRUE (fixture.store.loadPresetFile (file));
    EXPECT_EQ (profileHits, "7");
    EXPECT_FLOAT_EQ (host.get ("Mode"), 2.0f);
    EXPECT_FLOAT_EQ (host.get ("Bypass"), 1.0f);
    // The profile went to the hook and nowhere else. If it stayed in the tree, the next save would
    // write it out again beside whatever beforeSave adds.
    EXPECT_FALSE (host.parameters.copyState().getChildWithName ("LEARN_PROFILE").isValid());

    // A factory preset loads by reference, every parameter included.
    ASSERT_TRUE (fixture.store.loadPresetFile (fixture.store.resolvePreset ("Factory/Snare Super Tight")));
    // The "0" comes from a profile in the factory file itself; had there been none, the hook would
    // have left "7" standing.
    EXPECT_EQ (profileHits, "0");
    EXPECT_FLOAT_EQ (host.get ("Mode"), 2.0f);
    // The preset before set Bypass to 1, so 0 shows that this load wrote it. Mode is 2 in both
    // files and could not tell the two apart.
    EXPECT_FLOAT_EQ (host.get ("Bypass"), 0.0f);
    EXPECT_FLOAT_EQ (host.get ("ScLpfFreq"), 3486.0f);
    EXPECT_FLOAT_EQ (host.get ("Hold"), 37.71015930175781f);
}
