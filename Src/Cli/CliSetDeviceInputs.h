// What kestrone set fills in per device once the device has been read: the placeholders of
// its options ({mac}, {ip}, {index}), its address from --address-plan and its password from
// --password-map. A run over many devices gives each device's run the same options and its
// own --index.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Cli/CliSetMacFiles.h"
#include "Cli/CliSetOptions.h"
#include "protocol/NCFLib.h"

namespace cli {

struct SetDeviceInputs {
    int index = 1;                // --index N: what {index} stands for
    std::string addressPlanFile;  // --address-plan FILE
    AddressPlan plan;
    std::string passwordMapFile;  // --password-map FILE
    PasswordMap passwords;
    std::string warning;  // about the password map's file mode, for standard error
};

constexpr int kMaxIndex = 99999;

// Takes --index, --address-plan and --password-map out of `args`. False with a message in
// `error`.
bool TakeSetDeviceInputs(std::vector<std::string>& args, SetDeviceInputs& inputs, std::string& error);

// Reads the address plan and the password map named ("-": standard input). False with a
// message in `error`.
bool LoadSetDeviceInputs(SetDeviceInputs& inputs, std::string& error);

// Fills in the options for the device read (`nic`): the placeholders expanded, --ip from
// the address plan (an error when the plan lacks the device), and `password` from the
// password map when the map names the device or has a * line. False with a message.
bool ApplySetDeviceInputs(const SetDeviceInputs& inputs, const NCF_NIC_INFO& nic, SetOptions& options,
                          std::optional<std::string>& password, std::string& error);

}  // namespace cli
