// A product and a sum that the compiler is told to fuse: the check for
// fused multiply-adds must find it here.
double fused_probe(double a, double b, double c) { return a * b + c; }
