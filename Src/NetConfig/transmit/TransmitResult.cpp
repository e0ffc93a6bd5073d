#include "transmit/TransmitResult.h"

namespace {

struct Row {
    int result;
    TRANSMIT_MESSAGE message;
};

constexpr Row kMessages[] = {
    {0, {20018, false}},   {-1, {20019, true}}, {-2, {20020, true}},  {-3, {20021, true}},
    {-4, {20022, true}},   {-5, {20023, true}}, {-6, {20024, true}},  {-7, {20025, true}},
    {-8, {20026, true}},   {-9, {20027, true}}, {-10, {20028, true}}, {TRANSMIT_NOT_FOUND_AGAIN, {20029, false}},
    {-255, {20030, true}},
};

}  // namespace

TRANSMIT_MESSAGE TransmitMessageFor(int result)
{
    for (const Row& row : kMessages)
        if (row.result == result)
            return row.message;
    return {20030, true};
}
