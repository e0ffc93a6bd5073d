/*
 * Gathers the inputs of kestrone set that vary by device and merges them into its options.
 * TakeSetDeviceInputs runs first, LoadSetDeviceInputs then reads the files it named, and
 * ApplySetDeviceInputs needs both plus the device's record, whose MAC digits are the key into plan
 * and password map.
 */
#include "Cli/CliSetDeviceInputs.h"

#include "Cli/CliOptions.h"
#include "Cli/CliSetTemplate.h"
#include "Cli/InputFile.h"

namespace cli {

bool TakeSetDeviceInputs(std::vector<std::string>& args, SetDeviceInputs& in, std::string& error)
{
    std::string index;
    bool indexGiven = false;
    if (!TakeOptionValue(args, "--index", index, &indexGiven) ||
        !TakeOptionValue(args, "--address-plan", in.addressPlanFile) ||
        !TakeOptionValue(args, "--password-map", in.passwordMapFile)) {
        error = "--index needs a number, --address-plan and --password-map a file";
        return false;
    }
    // Tested by indexGiven, not by an empty text, so leaving out --index keeps the default of 1.
    if (indexGiven && !ParseWholeNumber(index, 0, kMaxIndex, in.index)) {
        error = "--index needs a whole number from 0 to " + std::to_string(kMaxIndex);
        return false;
    }
    return true;
}

bool LoadSetDeviceInputs(SetDeviceInputs& in, std::string& error)
{
    return (in.addressPlanFile.empty() || LoadAddressPlan(in.addressPlanFile, in.plan, error)) &&
           (in.passwordMapFile.empty() || LoadPasswordMap(in.passwordMapFile, in.passwords, error, &in.warning));
}

bool ApplySetDeviceInputs(const SetDeviceInputs& in, const NCF_NIC_INFO& nic, SetOptions& options,
                          std::optional<std::string>& password, std::string& error)
{
    const TemplateValues values{MacDigits(nic.abMACAddress), AddressText(nic.dwIPAddress), in.index};
    if (!ExpandSetTemplates(options, values, error))
        return false;
    if (!in.addressPlanFile.empty()) {
        const auto planned = in.plan.find(values.mac);
        if (planned == in.plan.end()) {
            error = values.mac + " is not in the address plan " + InputName(in.addressPlanFile);
            return false;
        }
        // Replaces an --ip already given, after the placeholders were expanded. It is stored as
        // text and so passes the same checks as a typed address, including the need for manual
        // mode.
        options.ip = AddressText(planned->second);
    }
    if (!in.passwordMapFile.empty())
        password = PasswordFor(in.passwords, values.mac);
    return true;
}

}  // namespace cli
