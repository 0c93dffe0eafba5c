// A string with an escaped line break, then an error on the next line.
string S = "one\ntwo \"three\"";
float4 Tint = {1, 1, 1, 1} oops;
