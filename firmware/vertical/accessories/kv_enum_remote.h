// Remote access to the enumerations of a channel's accessories: query and set them
// by name ("Gain", "Gain2" for the accessory at stage 2 of a chain, abbreviated
// as the names allow). Every service walks the channel's chain from the accessory
// farthest from the instrument, under the probe monitor's configuration lock
// where it reads or sets values.
#pragma once

class AttachedAccessory;
class KvEnumeration;

// The accessory farthest from the instrument on a channel's chain (null when none),
// as the channel contexts know it; they register it when they are made.
using KvFarEndLookup = AttachedAccessory* (*)(int channel);
void kvSetFarEndLookup(KvFarEndLookup lookup);

struct KvEnumRemote {
    // Results of probeSet.
    enum SetResult { kSet = 0, kNoSuchEnumeration = 1, kNoSuchValue = 2 };

    // The remote text ("name[stage] value") of the first matching enumeration into
    // buffer (at most size - 1 characters); 1, or 0 with an empty buffer.
    static int probeQuery(int channel, const char* text, char* buffer, int size);
    // The remote texts of every enumeration of the chain, at most maxCount, one per
    // buffer; stores and returns the count.
    static int probeQueryOptions(int channel, int maxCount, int size, char** buffers, int* count);
    static int probeSet(int channel, const char* text, const char* valueText);
    static KvEnumeration* findKvEnumeration(int channel, const char* text);
    // At most capacity - 1 enumerations of the chain and a null; each listed one's
    // pending value is reset to 0.
    static void listEnumerations(int channel, KvEnumeration** list, int capacity);
    // Name without a trailing digit; the digit is the stage (-1: none, or no text).
    static int extractGPIBNameStage(const char* text, char* name, int nameSize);
    // Case-blind prefix match that may stop only where the name goes on with a
    // lower-case letter.
    static bool stringMatchGPIB(const char* text, const char* name);
};
