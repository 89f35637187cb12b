// Parses each Gradle script named on the command line as Groovy (syntax only: the Android Gradle
// plugin is not here to resolve its types). Prints "ok <file>" or "FAIL <file>: <why>" per file.
import org.codehaus.groovy.control.CompilationFailedException
import org.codehaus.groovy.control.CompilationUnit
import org.codehaus.groovy.control.Phases

args.each { path ->
    def unit = new CompilationUnit()
    unit.addSource(new File(path))
    try {
        unit.compile(Phases.CONVERSION)
        println "ok ${path}"
    } catch (CompilationFailedException e) {
        println "FAIL ${path}: ${e.message.readLines().findAll { it.trim() }.take(3).join(' ')}"
    }
}
