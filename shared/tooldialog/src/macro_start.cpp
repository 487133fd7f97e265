/*
 * Runs the tool's macro in CATIA and reports the outcome the dialog acts on: Skipped and Started
 * both let it close, Failed keeps it open with the message.
 */
#include "tooldialog/macro_start.h"

#include "myfunctions/scramble.h"
#include "platform/catia.h"
#include "platform/temp_folder.h"

namespace tooldialog {

MacroResult startMacro(const ToolSettings& settings, MacroStart variant,
                       const std::filesystem::path& program) {
    if (!settings.macroWanted()) return {MacroOutcome::Skipped, {}};
    // Own is carried out by the dialog's ownMacroStart(), so nothing is started for it here.
    if (variant == MacroStart::None || variant == MacroStart::Own)
        return {MacroOutcome::Skipped, {}};

    std::filesystem::path macro = settings.macroPath(program);
    std::string error;
    // Plain runs the file as it stands and counts as started whatever runMacro returns.
    if (variant == MacroStart::Plain) {
        platform::catia::runMacro(macro, &error);
        return {MacroOutcome::Started, {}};
    }
    if (variant == MacroStart::Full) platform::catia::bringToFront(settings.catiaWindowClass());
    try {
        if (MyFunctions::IsScrambledFile(macro)) {
            std::filesystem::path folder = platform::tempFolder(&error);
            if (folder.empty()) return {MacroOutcome::Failed, error};
            std::filesystem::path copy = folder / "tmp.catscript";
            // The readable copy takes the macro's place, so one call below runs either file.
            MyFunctions::UnscrambleFile(macro, copy);
            macro = copy;
        }
    } catch (const MyFunctions::FileError& e) {
        return {MacroOutcome::Failed, e.what()};
    }
    if (!platform::catia::runMacro(macro, &error)) return {MacroOutcome::Failed, error};
    return {MacroOutcome::Started, {}};
}

}  // namespace tooldialog
