// A read cursor over a text in memory, owned by the caller. The text need not be
// zero-terminated: the cursor never reads at or past its end. The keyword tree reads
// its table texts through it and quotes the parts read and unread in its errors.
#pragma once

class BufferStreamSrun {
public:
    BufferStreamSrun(const char* text, int length);   // length not negative
    explicit BufferStreamSrun(const char* text);       // zero-terminated
    BufferStreamSrun(BufferStreamSrun& other);          // same text, same position

    void init(const char* text, int length);
    void init(const char* text);
    void init(BufferStreamSrun& other);

    // Reading at the end is a fault: ask isEmpty first.
    char getChar();
    char peekChar() const;
    // Moving back from the start is a fault.
    void skipBackOne();
    bool isEmpty() const { return currentPointer >= buffer + bufSize; }

    // The characters read so far / not yet read, at most len - 1 of them and a zero.
    void copyReadPart(char* dst, int len) const;
    void copyUnreadPart(char* dst, int len) const;

    void selfCheck() const;

private:
    const char* buffer;
    const char* currentPointer;
    int bufSize;
};
