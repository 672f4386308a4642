/*
 * Expands stored calibration messages into readable text: each byte that is a phrase code is
 * replaced by its table entry, and other bytes are copied as they are. A tab, 0x83, "5" and 0xAA
 * become "Measurement of 5 divs" in a freshly emptied buffer.
 */
#include "vertical/cal_messages.h"

#include "diagnostics/event_logger.h"
#include "platform/char_buf.h"

// The position is the code (0x80 plus the index), so inserting or reordering entries changes the
// meaning of messages already stored; 0x92 is index 18, "%".
const char* const calPhrases[CAL_PHRASE_QTY] = {
    "To deliver ",          "setting to ",              "of full scale ",
    "Measurement of ",      "gain ",                    "balance ",
    "tablepoint ",          "Integer setting of ",      "Float setting of ",
    "Offscreen ",           "Nonconvergent ",           "> limit of ",
    "Seeking ",             "'Beam-finding' with ",     "Scaling measurement of ",
    "Can't resolve within ", "divs too small ",         "pk-pk swing of ",
    "%",                    "Attenuator ",              "Coarse ",
    "Varigain ",            "Probe ",                   "polarity check ",
    "signal nulling ",      "Termination preference ", "Output imbalance ",
    "Offset scaling ",      "`No-reference' ",          "error of ",
    "Preamp `output off' cal ", "Norm/Invert balancing ", "during ",
    " ..In thread ",        "cal of ",                  "/div ",
    "T&H mode ",            "Request of ",              "immediately",
    "Reference ",           "SPC error, thread #",      " at step ",
    " divs",
};

namespace {
constexpr unsigned char kFirstPhrase = 0x80;
constexpr unsigned char kLastPhrase = kFirstPhrase + CAL_PHRASE_QTY - 1;   // 0xAA
}  // namespace

int calMsgDecoder(const EveLogEvent* entry, CharBuf* buffer)
{
    // Read as unsigned because plain char may be signed, and codes from 0x80 up would then compare
    // as negative.
    const auto* text = reinterpret_cast<const unsigned char*>(entry->text);
    int k = 0;
    // Without the tab the text is added to what the buffer already holds.
    if (text[0] == '\t') {
        buffer->initialize();
        k = 1;
    }
    // The stored text need not end in a NUL when it fills its field.
    for (; k < EVENT_LOG_TEXT_BYTES && text[k] != 0 && !buffer->isFull(); ++k) {
        if (text[k] >= kFirstPhrase && text[k] <= kLastPhrase)
            buffer->append(calPhrases[text[k] - kFirstPhrase]);
        else
            buffer->append(static_cast<char>(text[k]));
    }
    return 0;
}
