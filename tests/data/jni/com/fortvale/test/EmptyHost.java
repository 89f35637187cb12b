// A host activity that implements none of the methods the game calls.
package com.fortvale.test;

public final class EmptyHost {
    private EmptyHost() {}
}
